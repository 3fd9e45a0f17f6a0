#pragma once
// Small helpers of the benchmarks: a text of numbered words, and the checks that make a
// benchmark program end with status 1 when what it measured did not do its work.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace zeb::bench {

// "word0 word1 ... word<count-1> ".
inline std::string words(const std::string& word, int count) {
    std::string text;
    for (int w = 0; w < count; ++w) text += word + std::to_string(w) + " ";
    return text;
}

inline bool& checksFailed() {
    static bool failed = false;
    return failed;
}

// Marks the run as failed and skips the benchmark with `what`.
inline void failCheck(benchmark::State& state, const char* program, const std::string& what) {
    std::fprintf(stderr, "%s: CHECK FAILED: %s\n", program, what.c_str());
    checksFailed() = true;
    state.SkipWithError(what.c_str());
}

}  // namespace zeb::bench
