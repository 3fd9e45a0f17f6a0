#pragma once
// The benchmarks' yardstick for reports: the sqlite3 shell printing a SELECT of a database to a
// file, timed as a whole command. `shellOptions` go to the shell before the database ("-json").
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace zeb::bench {

inline void sqliteShellToFile(benchmark::State& state, const std::filesystem::path& database, const std::string& select,
                              const std::filesystem::path& out, const std::string& shellOptions = "") {
    const std::string command =
        "sqlite3 " + shellOptions + " '" + database.string() + "' '" + select + "' > '" + out.string() + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("sqlite3 failed");
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(out));
}

}  // namespace zeb::bench
