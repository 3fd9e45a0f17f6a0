#pragma once
// The benchmarks' way of telling their goals: after Google Benchmark's usual table, each
// comparison is printed as the time of one benchmark over another measured in the same run,
// or as one benchmark's time against a limit in milliseconds, with "met" or "MISSED". Each side
// counts with the median of its runs, which registerRounds makes take turns with the runs of
// the other benchmarks, so that the machine's changing load falls on both sides of a goal; the
// line shows the min/median/max of each side, and a side measured fewer than kRounds times
// misses its goal, since one run on a busy machine tells little.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zeb::bench {

constexpr std::size_t kRounds = 5;

// A benchmark to register, and how (its unit, arguments, iterations).
struct Contender {
    std::string name;
    std::function<void(benchmark::State&)> run;
    std::function<void(benchmark::internal::Benchmark*)> configure = {};
};

// A benchmark of a command or a program the user waits for: each run one iteration, timed by the
// wall clock, in milliseconds; its runs are named with kTimedOnce after the benchmark's name.
inline void timedOnce(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1); }
inline const std::string kTimedOnce = "/iterations:1/real_time";

// Registers every contender `rounds` times, round after round, each round running every
// contender once in the order given.
inline void registerRounds(const std::vector<Contender>& contenders, std::size_t rounds = kRounds) {
    for (std::size_t r = 0; r < rounds; ++r)
        for (const Contender& c : contenders) {
            benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(c.name.c_str(), c.run);
            if (c.configure) c.configure(b);
        }
}

struct Comparison {
    std::string label;
    std::string ours;    // benchmark name as Google Benchmark reports it
    std::string theirs;  // "" when `goal` is a limit in milliseconds for `ours` alone
    double goal;         // the ratio (or milliseconds) not to exceed
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<Comparison> comparisons)
        : ConsoleReporter(OO_None), comparisons_(std::move(comparisons)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times_[run.benchmark_name()].push_back(run.GetAdjustedRealTime() * toMs(run.time_unit));
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Comparison& c : comparisons_) {
            const auto ours = times_.find(c.ours);
            if (ours == times_.end()) {
                std::printf("%-58s not measured: MISSED\n", c.label.c_str());
                continue;
            }
            const Spread mine = spreadOf(ours->second);
            if (mine.runs < kRounds) {
                std::printf("%-58s %s ran %zu times, fewer than %zu: MISSED\n", c.label.c_str(), c.ours.c_str(), mine.runs,
                            kRounds);
                continue;
            }
            if (c.theirs.empty()) {
                std::printf("%-58s %9.3f ms (goal < %.1f ms) %s%s\n", c.label.c_str(), mine.median, c.goal,
                            mine.median < c.goal ? "met" : "MISSED", describe(mine, nullptr).c_str());
                continue;
            }
            const auto theirs = times_.find(c.theirs);
            if (theirs == times_.end()) {
                std::printf("%-58s %s not measured: MISSED\n", c.label.c_str(), c.theirs.c_str());
                continue;
            }
            const Spread other = spreadOf(theirs->second);
            if (other.runs < kRounds) {
                std::printf("%-58s %s ran %zu times, fewer than %zu: MISSED\n", c.label.c_str(), c.theirs.c_str(),
                            other.runs, kRounds);
                continue;
            }
            if (other.median <= 0) continue;
            const double ratio = mine.median / other.median;
            std::printf("%-58s %8.2fx (goal <= %.1fx) %s%s\n", c.label.c_str(), ratio, c.goal,
                        ratio <= c.goal ? "met" : "MISSED", describe(mine, &other).c_str());
        }
    }

private:
    static double toMs(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kNanosecond: return 1e-6;
            case benchmark::kMicrosecond: return 1e-3;
            case benchmark::kMillisecond: return 1.0;
            case benchmark::kSecond: return 1e3;
        }
        return 1.0;
    }

    struct Spread {
        double min = 0, median = 0, max = 0;
        std::size_t runs = 0;
    };
    static Spread spreadOf(std::vector<double> times) {
        std::sort(times.begin(), times.end());
        const std::size_t n = times.size();
        const double median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
        return {times.front(), median, times.back(), n};
    }
    // The min/median/max in milliseconds of each side.
    static std::string describe(const Spread& ours, const Spread* theirs) {
        char text[160];
        const auto spread = [](const Spread& s, char* out, std::size_t size) {
            std::snprintf(out, size, "%.3f/%.3f/%.3f ms", s.min, s.median, s.max);
        };
        char mine[64], other[64];
        spread(ours, mine, sizeof mine);
        if (theirs) {
            spread(*theirs, other, sizeof other);
            std::snprintf(text, sizeof text, "  (min/median/max %s vs %s)", mine, other);
        } else {
            std::snprintf(text, sizeof text, "  (min/median/max %s)", mine);
        }
        return text;
    }

    std::vector<Comparison> comparisons_;
    std::map<std::string, std::vector<double>> times_;  // milliseconds, one per run
};

// Runs the benchmarks of this program and prints the comparisons.
inline int runWithComparisons(int argc, char** argv, std::vector<Comparison> comparisons) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(std::move(comparisons));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace zeb::bench
