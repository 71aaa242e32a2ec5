#pragma once

#include <cstddef>

namespace qova::service {

// Limits on what a request may carry and the store keeps; anything longer is refused whole.
inline constexpr std::size_t kMaxValue = 4000;
inline constexpr std::size_t kMaxQuestion = 250;
inline constexpr std::size_t kMaxDetails = 2000;
inline constexpr std::size_t kMaxMessage = 2000;
inline constexpr std::size_t kMaxListItem = 100;
inline constexpr std::size_t kMaxEmail = 100;
inline constexpr std::size_t kMaxPlace = 60;
inline constexpr std::size_t kMaxVersion = 20;
// The client's store holds 257 questions and 257 reactions per question, and at most 257
// lines of a thread or a transcript.
inline constexpr int kMaxRecords = 257;
inline constexpr int kMaxPairs = 127;
// The client keeps identifications in eight columns.
inline constexpr long long kMaxId = 99999999;

// Texts of the demo suppliers and the words of answers, by language (1 English, 2 Dutch,
// 3 German, 4 French).
inline const char* byLanguage(int lang, const char* const (&texts)[4]) {
    return texts[(lang >= 1 && lang <= 4 ? lang : 1) - 1];
}

}  // namespace qova::service
