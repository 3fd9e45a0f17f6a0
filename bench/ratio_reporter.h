#pragma once
// The benchmarks' way of telling their goals: after Google Benchmark's usual table, each
// comparison is printed as the time of one benchmark over another measured in the same run,
// or as one benchmark's time against a limit in milliseconds, with "met" or "MISSED". A
// benchmark run several times (repetitions, or the same benchmark registered twice) counts with
// the median of its runs, and the line shows the min/median/max of each side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zeb::bench {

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
    // "", or the min/median/max in milliseconds when a side ran more than once.
    static std::string describe(const Spread& ours, const Spread* theirs) {
        if (ours.runs < 2 && (!theirs || theirs->runs < 2)) return {};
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
