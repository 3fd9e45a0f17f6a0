// Reading every line of a 100 MB text file with the text-file services, against `wc -l` on
// the same file in the same run. The viewer loads files this way, and must stay within 3x.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "ratio_reporter.h"
#include "runtime/textfile/text_file.h"

namespace {

namespace fs = std::filesystem;

// A threshold rather than an exact size: writing stops after the line that reaches 104,857,600
// bytes, so the file can run up to 151 bytes over (150 characters and "\r\n").
constexpr std::size_t kFileBytes = 100u << 20;

// The first call writes the file and later calls only return its path. The stream closes as the
// lambda returns, so the text is fully flushed before a caller reads it.
const fs::path& benchFile() {
    static const fs::path path = [] {
        const fs::path p = fs::temp_directory_path() / "zebdict_textfile_bench.txt";
        std::ofstream out{p, std::ios::binary};
        std::mt19937 random{42};
        std::uniform_int_distribution<int> length{0, 150};
        std::string line;
        std::size_t written = 0;
        while (written < kFileBytes) {
            line.assign(static_cast<std::size_t>(length(random)), 'x');
            // Breaks the run into words: a line of 20 characters gets spaces at 7 and 15.
            for (std::size_t i = 7; i < line.size(); i += 8) line[i] = ' ';
            line += (written % 3 == 0) ? "\r\n" : "\n";  // report lines of both kinds
            out << line;
            written += line.size();
        }
        return p;
    }();
    return path;
}

void BM_TextFileReadAllLines(benchmark::State& state) {
    // Asking for the path here keeps the writing of the file out of the timed loop.
    const std::string path = benchFile().string();
    std::uint64_t lines = 0;
    for (auto _ : state) {
        zeb::TextFile file;
        if (file.open(path) != zeb::Status::Ok) {
            state.SkipWithError("cannot open the bench file");
            return;
        }
        std::size_t characters = 0;
        while (file.next() == zeb::Status::Ok) characters += file.line().size();
        benchmark::DoNotOptimize(characters);
        // Overwritten on each pass, so the counter shows the lines of one reading, not a sum over
        // iterations.
        lines = file.position();
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
}

// The time includes starting the shell and wc, since each iteration runs the whole command.
void BM_WcL(benchmark::State& state) {
    const std::string command = "LC_ALL=C wc -l '" + benchFile().string() + "' > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("wc -l failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(benchFile())));
}

}  // namespace

int main(int argc, char** argv) {
    const auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime(); };
    zeb::bench::registerRounds({{"BM_TextFileReadAllLines", BM_TextFileReadAllLines, ms}, {"BM_WcL", BM_WcL, ms}});
    // The names need the "/real_time" suffix that UseRealTime() adds to a registered benchmark.
    const int status = zeb::bench::runWithComparisons(
        argc, argv,
        {{"text-file services / wc -l", "BM_TextFileReadAllLines/real_time", "BM_WcL/real_time", 3.0}});
    fs::remove(benchFile());
    return status;
}
