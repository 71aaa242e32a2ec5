/*
 * Builds the help window's caption from two menu texts.
 */
#include "client/help/help_caption.h"

namespace qova {

namespace {

std::string withoutFirstCharacter(const std::string& text) {
    // substr(1) throws std::out_of_range on an empty string, hence the check.
    return text.empty() ? std::string() : text.substr(1);
}

}  // namespace

std::string helpWindowCaption(const TextTable& texts, const std::string& menuCaption) {
    return withoutFirstCharacter(texts[2]) + "  " + withoutFirstCharacter(menuCaption);
}

}  // namespace qova
