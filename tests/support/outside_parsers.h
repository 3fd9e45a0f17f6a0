#pragma once
// The parsers of the export formats' own projects (tests/parsers: @dbml/core and dbml2sql,
// mermaid, ajv for JSON Schema), run with node as the tools that read the exports run them.
// scripts/install-deps.sh installs them; where node or the packages are missing the tests that
// need them skip and say why.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace zeb::test {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

class OutsideParsers {
public:
    static std::filesystem::path folder() { return std::filesystem::path(ZEB_SOURCE_DIR) / "tests/parsers"; }

    // Why the parsers cannot be run here, or "" when they can.
    static std::string missing() {
        if (std::system("command -v node >/dev/null 2>&1") != 0)
            return "node is not installed, so the exports are not checked by their formats' own parsers "
                   "(scripts/install-deps.sh installs node and the parsers)";
        if (!std::filesystem::exists(folder() / "node_modules/@dbml/core"))
            return "the parsers are not installed in tests/parsers (scripts/install-deps.sh runs npm ci there)";
        return "";
    }

    // Writes `text` to a file of the test's own and runs `command` (a check.mjs verb, or a
    // program of node_modules/.bin) on it, with `before` arguments ahead of the file.
    ToolRun check(const std::string& command, const std::string& text, const std::string& before = "") {
        const std::filesystem::path input = dir_ / ("input-" + std::to_string(++files_));
        std::ofstream(input, std::ios::binary) << text;
        const bool isVerb = command.find('/') == std::string::npos;
        const std::string program = isVerb ? "node '" + (folder() / "check.mjs").string() + "' " + command
                                           : "'" + (folder() / command).string() + "'";
        return run(program + " " + before + " '" + input.string() + "'");
    }

    // Runs `commandLine` in the test's own directory (dbml2sql leaves a log of its errors there).
    ToolRun run(const std::string& commandLine) {
        const std::string errFile = (dir_ / "stderr.txt").string();
        ToolRun r;
        if (FILE* p = ::popen(("cd '" + dir_.path().string() + "' && " + commandLine + " 2>'" + errFile + "'").c_str(), "r")) {
            char chunk[4096];
            std::size_t n;
            while ((n = std::fread(chunk, 1, sizeof chunk, p)) > 0) r.out.append(chunk, n);
            const int status = ::pclose(p);
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::ifstream err(errFile, std::ios::binary);
        r.err.assign(std::istreambuf_iterator<char>(err), {});
        return r;
    }

private:
    TempDir dir_;
    int files_ = 0;
};

}  // namespace zeb::test

// Skips the test when the outside parsers cannot be run.
#define ZEB_SKIP_WITHOUT_OUTSIDE_PARSERS()                                                   \
    do {                                                                                     \
        if (const std::string why = ::zeb::test::OutsideParsers::missing(); !why.empty()) \
            GTEST_SKIP() << why;                                                             \
    } while (false)
