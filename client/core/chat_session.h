#pragma once

#include <string>
#include <vector>

namespace qova {

// What the chat keeps between its windows in one run. The chat window (chat) is its one
// writer.
struct ChatSession {
    // The fields of the last transcript answer that had any (at most 257).
    std::vector<std::string> ChatFields;
    // The message written in the chat and not sent; a chat window opened again in the same
    // run shows it.
    std::string ChatDraft;
};

}  // namespace qova
