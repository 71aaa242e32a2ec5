// The question answer parse against one plain pass over the same bytes.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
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

// The store holds the answer it is given and its fields look into it.
void BM_QuestionAnswerParse(benchmark::State& state) {
    const auto answer = std::make_shared<const std::string>(fullAnswer());
    auto store = std::make_unique<qova::QuestionStore>();
    for (auto _ : state) {
        store->clearReactionIds();
        benchmark::DoNotOptimize(qova::readQuestionAnswer(answer, *store, 0));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(answer->size()));
}
BENCHMARK(BM_QuestionAnswerParse)->Unit(benchmark::kMillisecond);

// The same from a text the caller keeps: the store holds a copy of it.
void BM_QuestionAnswerParseCopied(benchmark::State& state) {
    const std::string& answer = fullAnswer();
    auto store = std::make_unique<qova::QuestionStore>();
    for (auto _ : state) {
        store->clearReactionIds();
        benchmark::DoNotOptimize(qova::readQuestionAnswer(std::string_view(answer), *store, 0));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(answer.size()));
}
BENCHMARK(BM_QuestionAnswerParseCopied)->Unit(benchmark::kMillisecond);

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

// Memory the client holds for a member with 257 questions of 257 reactions: the store after
// one parse, as bytes in use on the heap and as resident memory gained, the answer that the
// store holds included (answer_MB of it). The client's copy of the answer in ResponseText
// comes on top until the next request replaces it.
long residentKib() {
    long kib = 0;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            if (std::sscanf(line, "VmRSS: %ld", &kib) == 1) break;
        }
        std::fclose(f);
    }
    return kib;
}

void BM_QuestionStoreHeld(benchmark::State& state) {
    for (auto _ : state) {
        malloc_trim(0);
        const std::size_t heap0 = mallinfo2().uordblks + mallinfo2().hblkhd;
        const long rss0 = residentKib();
        auto answer = std::make_shared<const std::string>(fullAnswer());
        auto store = std::make_unique<qova::QuestionStore>();
        const auto answerBytes = static_cast<double>(answer->size());
        benchmark::DoNotOptimize(qova::readQuestionAnswer(std::move(answer), *store, 0));
        state.counters["heap_MB"] =
            static_cast<double>(mallinfo2().uordblks + mallinfo2().hblkhd - heap0) / 1e6;
        state.counters["rss_MB"] = static_cast<double>(residentKib() - rss0) * 1024 / 1e6;
        state.counters["answer_MB"] = answerBytes / 1e6;
    }
}
BENCHMARK(BM_QuestionStoreHeld)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
