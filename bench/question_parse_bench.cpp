// The question answer parse against one plain pass over the same bytes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "client/questions/question_answer.h"

namespace {

std::string padded(const std::string& head, std::size_t length) {
    std::string s = head;
    while (s.size() < length) s += " lorem ipsum dolor sit amet";
    s.resize(length);
    return s;
}

// 257 questions with 257 reactions each, with field lengths as the service writes them.
const std::string& fullAnswer() {
    static const std::string answer = [] {
        std::string a;
        a.reserve(16u << 20);
        for (int q = 0; q < 257; ++q) {
            a += "QXS<br>[2024-05-12 14:31:07][" + std::to_string(100000 + q) + "][" +
                 padded("Looking for a second-hand laptop", 48) + "][" +
                 padded("Details: 15 inch, at least 8 GB", 160) + "][Computers][Laptops]";
            for (int r = 0; r < 257; ++r) {
                a += "<br>QXR<br>[" + std::to_string(5000000 + q * 257 + r) +
                     "][2024-05-13 09:02:44][" + (r % 17 == 0 ? "ja" : "nee") + "][" +
                     padded("Supplier company name", 32) + "][" +
                     padded("We can offer a refurbished model", 120) + "]";
            }
            a += "<br>";
        }
        a += "QXA<br>257<br>";
        return a;
    }();
    return answer;
}

void BM_QuestionAnswerParse(benchmark::State& state) {
    const std::string& answer = fullAnswer();
    auto store = std::make_unique<qova::QuestionStore>();
    for (auto _ : state) {
        store->clearReactionIds();
        benchmark::DoNotOptimize(qova::readQuestionAnswer(answer, *store, 0));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(answer.size()));
}
BENCHMARK(BM_QuestionAnswerParse)->Unit(benchmark::kMillisecond);

void BM_QuestionAnswerScan(benchmark::State& state) {
    const std::string& answer = fullAnswer();
    for (auto _ : state) {
        std::size_t count = 0;
        const char* p = answer.data();
        const char* end = p + answer.size();
        while ((p = static_cast<const char*>(std::memchr(p, '[', end - p))) != nullptr) {
            ++count;
            ++p;
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(answer.size()));
}
BENCHMARK(BM_QuestionAnswerScan)->Unit(benchmark::kMillisecond);

}  // namespace
