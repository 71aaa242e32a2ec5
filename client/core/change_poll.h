#pragma once

#include <string>
#include <string_view>

namespace qova {

// Reading the change poll's answer and the server messages it carries.
namespace changes {

struct ChangeAnswer {
    bool hasToken = false;
    std::string token;          // the text after "TR=" up to the next "]"
    bool tokenChanged = false;  // differs from the token of the last poll
    bool hasMessage = false;    // "MESS" is present
    bool changed() const { return tokenChanged || hasMessage; }
};

// A "TR=" without a following "]" takes the rest of the answer as its token.
ChangeAnswer readChangeAnswer(std::string_view answer, std::string_view lastToken);

enum MessageKind { kPlainMessage = 0, kEndClient = 1, kDisconnectClient = 2 };

struct ServerMessage {
    int kind = kPlainMessage;  // becomes AccountState
    std::string text;          // without its four-character kind prefix
};

// The message after "MESS" to the end of the answer. Four characters whose first and
// fourth are "Q" are a kind prefix and are removed; "QC1Q" and "QC2Q" set the kind.
ServerMessage readServerMessage(std::string_view answer);

}  // namespace changes
}  // namespace qova
