/*
 * Picks the change token and the server message out of one raw answer by searching for the markers
 * "TR=" and "MESS". The two readers work on the same text independently, keep no state and return
 * their defaults when the marker is missing.
 */
#include "client/core/change_poll.h"

namespace qova::changes {

ChangeAnswer readChangeAnswer(std::string_view answer, std::string_view lastToken) {
    ChangeAnswer a;
    if (const std::size_t at = answer.find("TR="); at != std::string_view::npos) {
        const std::size_t from = at + 3;
        const std::size_t end = answer.find(']', from);
        a.hasToken = true;
        a.token =
            std::string(answer.substr(from, end == std::string_view::npos ? end : end - from));
        a.tokenChanged = a.token != lastToken;
    }
    a.hasMessage = answer.find("MESS") != std::string_view::npos;
    return a;
}

ServerMessage readServerMessage(std::string_view answer) {
    ServerMessage m;
    const std::size_t at = answer.find("MESS");
    if (at == std::string_view::npos) return m;
    std::string_view text = answer.substr(at + 4);
    // The length test comes first so that text[3] exists. "QC7Q" would be cut off as well, but
    // leaves the kind plain.
    if (text.size() >= 4 && text[0] == 'Q' && text[3] == 'Q') {
        const std::string_view prefix = text.substr(0, 4);
        if (prefix == "QC1Q") m.kind = kEndClient;
        if (prefix == "QC2Q") m.kind = kDisconnectClient;
        text.remove_prefix(4);
    }
    m.text = std::string(text);
    return m;
}

}  // namespace qova::changes
