// The soak and the crash trial of tools/ in short runs with a fixed seed: each must end with
// status 0 and a summary without violations. The kill points still fall where the machine's
// load puts them, but every outcome the tools accept is a correct one, so a run fails only on a
// fault. A wrong option ends a tool with status 2.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct ToolRun {
    int status = -1;
    std::string output;
};

ToolRun run(const std::string& command) {
    ToolRun r;
    if (FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
        char chunk[512];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, p)) > 0) r.output.append(chunk, n);
        const int status = ::pclose(p);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return r;
}

TEST(Tools, ShortRunsEndWithoutAViolation) {
    struct Case {
        const char* what;
        std::string command;
        std::vector<std::string> summaries;
    };
    const std::vector<Case> cases = {
        {"soak", std::string(ZEB_SOAK) + " --stations 3 --rounds 12 --seed 7",
         {"soak: seed 7, 3 stations, ", "(5 files sound, ", " 0 violations"}},
        {"crash trial", std::string(ZEB_CRASH_TRIAL) + " --count 8 --seed 7",
         {"crash trial, Structures: 8 trials", "crash trial, Elements: 8 trials", " 0 violations"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun r = run(c.command);
        EXPECT_EQ(r.status, 0) << r.output;
        for (const std::string& s : c.summaries) EXPECT_NE(r.output.find(s), std::string::npos) << s << "\n" << r.output;
    }
}

// The crash trial again with its stations on a PostgreSQL server (scripts/test.sh starts one).
TEST(Tools, TheCrashTrialOnPostgresqlEndsWithoutAViolation) {
    if (!std::getenv("ZEB_TEST_PG")) GTEST_SKIP() << "ZEB_TEST_PG is not set: no PostgreSQL server for the trial";
    const ToolRun r = run(std::string(ZEB_CRASH_TRIAL) + " --count 8 --seed 7 --driver postgresql");
    EXPECT_EQ(r.status, 0) << r.output;
    for (const char* s : {"crash trial, Structures: 8 trials", "crash trial, Elements: 8 trials", " 0 violations"})
        EXPECT_NE(r.output.find(s), std::string::npos) << s << "\n" << r.output;
}

// Both tools on the server with the stations' connections lost at random moments (cut by a
// proxy, or ended by the server), the soak beside its kills.
TEST(Tools, ShortRunsWithConnectionFaultsEndWithoutAViolation) {
    if (!std::getenv("ZEB_TEST_PG")) GTEST_SKIP() << "ZEB_TEST_PG is not set: no PostgreSQL server for the runs";
    struct Case {
        const char* what;
        std::string command;
        std::vector<std::string> summaries;
    };
    const std::vector<Case> cases = {
        {"soak", std::string(ZEB_SOAK) + " --stations 3 --rounds 12 --seed 7 --driver postgresql --faults 1",
         {"soak faults: ", "soak: seed 7, 3 stations, ", " 0 violations"}},
        {"crash trial", std::string(ZEB_CRASH_TRIAL) + " --count 8 --seed 7 --driver postgresql --faults 1",
         {"crash trial with faults, Structures: 8 trials, 8 commits acknowledged",
          "crash trial with faults, Elements: 8 trials, 8 commits acknowledged", " 0 violations"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun r = run(c.command);
        EXPECT_EQ(r.status, 0) << r.output;
        for (const std::string& s : c.summaries) EXPECT_NE(r.output.find(s), std::string::npos) << s << "\n" << r.output;
    }
}

TEST(Tools, AWrongOptionEndsWithStatusTwo) {
    for (const std::string tool : {ZEB_SOAK, ZEB_CRASH_TRIAL}) {
        SCOPED_TRACE(tool);
        EXPECT_EQ(run(tool + " --no-such-option 1").status, 2);
        // Connection faults need the server.
        EXPECT_EQ(run(tool + " --driver sqlite --faults 1").status, 2);
    }
}

}  // namespace
