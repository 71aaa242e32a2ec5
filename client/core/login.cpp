/*
 * Small stateless text rules for a login: what the box starts with, what may be sent and which
 * number the answer carries.
 */
#include "client/core/login.h"

#include "shared/numbers.h"

namespace qova::login {

std::string prefill(std::string_view storedCode) {
    // The size test also keeps substr from throwing on a code shorter than four characters.
    return storedCode.size() > 4 ? std::string(storedCode.substr(4)) : std::string();
}

bool sendable(std::string_view code) {
    return !code.empty() && code.front() != ' ';
}

long readAnswer(std::string_view answer) {
    const std::size_t at = answer.find("ID_AV=");
    if (at == std::string_view::npos) return 0;
    return readWholeNumber(answer.substr(at + 6));
}

}  // namespace qova::login
