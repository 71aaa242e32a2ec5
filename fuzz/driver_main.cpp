// Replays a fuzz target's corpus and a bounded number of deterministic mutations of it,
// for builds without libFuzzer. Usage: fuzz_x [--runs=N] corpus-folder-or-files...
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Defined by the fuzz target linked with this driver; a check that aborts there ends the whole
// replay.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Applies one to four edits to its own copy of the input. Every choice comes from rng, so the same
// generator state and corpus give the same result.
std::string mutate(std::string input, const std::vector<std::string>& corpus, std::mt19937& rng) {
    const int steps = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < steps; ++i) {
        // The + 1 lets an insertion append and a cut keep everything. Cases that need an existing
        // byte wrap it: with 5 bytes, at may be 5, and 5 % 5 picks byte 0.
        const std::size_t at = input.empty() ? 0 : rng() % (input.size() + 1);
        switch (rng() % 6) {
            case 0:  // flip a byte
                if (!input.empty()) input[at % input.size()] = static_cast<char>(rng());
                break;
            case 1:  // insert markup the parsers look for
            {
                static const char* pieces[] = {
                    "[",    "]",    "<",    ">",    "<br>",    "QXS<br>", "QXR<br>", "QXA<br>",
                    "VNR",  "QEND", "QETE", "\r\n", "*",       "MAX",     "QCNT",    "TR=",
                    "MESS", "QC1Q", "QC2Q", "cnt=", "VERSIE=", "ID_AV=",  "&",       "="};
                input.insert(at, pieces[rng() % std::size(pieces)]);
                break;
            }
            case 2:  // delete a run
                if (!input.empty()) input.erase(at % input.size(), rng() % 16);
                break;
            case 3:  // splice another corpus entry
                if (!corpus.empty()) {
                    const std::string& other = corpus[rng() % corpus.size()];
                    // Takes at most 64 bytes; substr stops at the entry's end. The empty check
                    // keeps the modulo from dividing by zero.
                    if (!other.empty()) input.insert(at, other.substr(rng() % other.size(), 64));
                }
                break;
            case 4:  // cut
                input.resize(at);
                break;
            default:  // duplicate a run
                // substr copies the run before the insertion changes the string it came from.
                if (!input.empty()) input.insert(at, input.substr(rng() % input.size(), 32));
                break;
        }
    }
    return input;
}

}  // namespace

int main(int argc, char** argv) {
    long runs = 10000;
    std::vector<std::string> corpus;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0) {
            // atol gives 0 for text that is no number, and then only the corpus itself is
            // replayed.
            runs = std::atol(argv[i] + 7);
            continue;
        }
        const std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p)) {
            for (const auto& e : std::filesystem::directory_iterator(p)) {
                // Only files directly in the folder are taken; subfolders are not entered.
                if (e.is_regular_file()) corpus.push_back(readFile(e.path()));
            }
        } else if (std::filesystem::is_regular_file(p)) {
            corpus.push_back(readFile(p));
        }
    }
    // The mutation loop takes rng() modulo the corpus size, so there must be at least one entry,
    // even an empty one.
    if (corpus.empty()) corpus.emplace_back();

    for (const std::string& c : corpus) {
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(c.data()), c.size());
    }
    // The seed is fixed and the standard defines mt19937's sequence, so a failure can be repeated
    // with the same corpus in the same order.
    std::mt19937 rng(20261215);
    for (long i = 0; i < runs; ++i) {
        const std::string input = mutate(corpus[rng() % corpus.size()], corpus, rng);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
    std::cout << "ran " << corpus.size() << " corpus inputs and " << runs << " mutations\n";
    return 0;
}
