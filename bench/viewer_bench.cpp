// The viewer loading a 100 MB report-like text file (until the file is loaded and shown, then
// Exit), beside `wc -l` counting the lines of the same file; and the viewer's peak memory,
// measured in a child process that does nothing but view the file.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ratio_reporter.h"
#include "dictionary/records.h"
#include "reports/report_destination.h"
#include "reports/view_text_file.h"
#include "runtime/screen/headless_backend.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kFileBytes = 100ull * 1000 * 1000;

struct TextData {
    fs::path dir;
    fs::path file;
    std::uint64_t lines = 0;

    TextData() {
        char pattern[] = "/tmp/zeb-viewer-bench-XXXXXX";
        dir = ::mkdtemp(pattern);
        file = dir / "report.txt";
        std::ofstream out(file, std::ios::binary);
        std::uint64_t size = 0;
        std::string line;
        for (std::uint64_t i = 0; size < kFileBytes; ++i) {
            // Report lines: empty ones, short captions and full 78-column text lines.
            switch (i % 6) {
                case 0: line = "PROJECT NO:" + std::to_string(i % 99999) + " Project of the county"; break;
                case 1: line.clear(); break;
                case 2: line = "START DATE:03/15/1994                 END DATE:12/31/1995"; break;
                default: line.assign(78, static_cast<char>('a' + i % 26)); break;
            }
            line += '\n';
            out << line;
            size += line.size();
            ++lines;
        }
    }
    ~TextData() { fs::remove_all(dir); }
};

TextData& data() {
    static TextData d;
    return d;
}

// Views the file once: the large-file warning acknowledged, every look for a key while it
// loads finding none, then Exit.
void viewOnce(const TextData& d) {
    zeb::HeadlessBackend& ui = zeb::useHeadlessScreen();
    ui.press(zeb::key::Enter);
    for (std::uint64_t i = 0; i < d.lines / 100 + 100; ++i) ui.idle();
    ui.press(zeb::key::Esc);
    setText(ReportDestination, d.file.string());
    ViewTextFile();
}

void WcLines(benchmark::State& state) {
    const TextData& d = data();
    // In the C locale, as the text-file benchmark runs it, so that both compare with the same wc.
    const std::string command = "LC_ALL=C wc -l '" + d.file.string() + "' > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("wc failed");
    }
    state.counters["MB"] = static_cast<double>(fs::file_size(d.file)) / 1e6;
}

void ViewerLoad(benchmark::State& state) {
    const TextData& d = data();
    for (auto _ : state) viewOnce(d);

    // Peak memory: a child that views the file and ends; its maximum resident set comes back
    // with its exit.
    const pid_t child = ::fork();
    if (child == 0) {
        viewOnce(d);
        ::_exit(0);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const double peak = static_cast<double>(usage.ru_maxrss) * 1024.0;  // kilobytes on Linux
    const double size = static_cast<double>(fs::file_size(d.file));
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["peak_per_file_size"] = peak / size;
}

}  // namespace

BENCHMARK(WcLines)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ViewerLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    return zeb::bench::runWithComparisons(
        argc, argv, {{"viewer load / wc -l on the same file", "ViewerLoad/real_time", "WcLines/real_time", 3.0}});
}
