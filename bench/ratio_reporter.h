#pragma once
// The benchmarks' way of telling their goals: after Google Benchmark's usual table, each
// comparison is printed as the time of one benchmark over another measured in the same run,
// or as one benchmark's time against a limit in milliseconds, with "met" or "MISSED".
#include <benchmark/benchmark.h>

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
                times_[run.benchmark_name()] = run.GetAdjustedRealTime() * toMs(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Comparison& c : comparisons_) {
            const auto ours = times_.find(c.ours);
            if (ours == times_.end()) continue;
            if (c.theirs.empty()) {
                std::printf("%-58s %9.3f ms (goal < %.1f ms) %s\n", c.label.c_str(), ours->second, c.goal,
                            ours->second < c.goal ? "met" : "MISSED");
                continue;
            }
            const auto theirs = times_.find(c.theirs);
            if (theirs == times_.end() || theirs->second <= 0) continue;
            const double ratio = ours->second / theirs->second;
            std::printf("%-58s %8.2fx (goal <= %.1fx) %s\n", c.label.c_str(), ratio, c.goal,
                        ratio <= c.goal ? "met" : "MISSED");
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

    std::vector<Comparison> comparisons_;
    std::map<std::string, double> times_;  // milliseconds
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
