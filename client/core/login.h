#pragma once

#include <string>
#include <string_view>

namespace qova::login {

inline constexpr int kMaxCodeLength = 8;

// The text shown when the answer to a login broke off, and its English stand-in for a
// language file from before it.
inline constexpr int kUnconfirmedText = 52;
inline constexpr const char* kUnconfirmedDefault =
    "QOVA did not confirm your login. Your login code is kept: press Enter to try again.";

// The login box is pre-filled with the stored login code from its fifth character on.
std::string prefill(std::string_view storedCode);

// Enter sends nothing for an empty code or one that begins with a blank.
bool sendable(std::string_view code);

// The identification after "ID_AV=", rounded to a whole number; 0 (a failed login) when
// the marker is missing or no number follows.
long readAnswer(std::string_view answer);

}  // namespace qova::login
