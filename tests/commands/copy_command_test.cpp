// `zebdict copy`: its options and help, what it tells on standard output and standard error,
// and its exit statuses. The copy itself runs between two SQLite directories here; the server
// side is in copy_postgres_test.cpp.
#include <gtest/gtest.h>

#include <sstream>

#include "commands/copy_command.h"
#include "support/copy_files.h"

namespace zeb::test {
namespace {

using commands::CopyDirection;
using commands::runCopy;

class CopyCommand : public CopyFiles {
protected:
    struct Told {
        int status;
        std::string out;
        std::string err;
    };
    Told copy(CopyDirection direction, bool replace, RecordDriver& local, RecordDriver& server) {
        std::ostringstream out, err;
        const int status = runCopy(direction, replace, local, server, out, err);
        return {status, out.str(), err.str()};
    }

    TempDir serverDir;
    SqliteDriver server{serverDir.path()};
};

TEST_F(CopyCommand, HelpNamesTheOptionsAndGivesAnExample) {
    const CommandRun run = runProgram("copy --help");
    EXPECT_EQ(run.status, 0);
    for (const char* text : {"--to URI", "--from URI", "--replace", "ZEBDICT_SCHEMA",
                             "Example: zebdict copy --to postgresql://team@dbhost/dictionary"})
        EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
    EXPECT_EQ(run.err, "");
}

// A usage error changes nothing: exit status 2, the reason on standard error.
TEST_F(CopyCommand, UsageErrorsEndWithStatus2) {
    seedSmallDictionary();
    for (const char* arguments : {"copy", "copy --to a --from b", "copy --replace", "copy --to", "copy --to a b"}) {
        SCOPED_TRACE(arguments);
        const CommandRun run = runProgram(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err, "");
    }
}

// A server that cannot be reached is a file error; the password of its URI is never shown.
TEST_F(CopyCommand, AnUnreachableServerIsAFileErrorThatHidesThePassword) {
    seedSmallDictionary();
    const CommandRun run = runProgram("copy --to 'postgresql://someone:secret@/dictionary?host=" + dir.path().string() +
                                      "/no-server'");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("zebdict copy: PROJECT of the server: cannot be opened: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("postgresql://someone:****@"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("secret"), std::string::npos) << run.err;
}

// A URI that is not one is named by the option that gave it, not by a setting the user never
// set, and its password stays hidden.
TEST_F(CopyCommand, AMalformedUriIsNamedByItsOptionWithoutItsPassword) {
    for (const char* option : {"--to", "--from"}) {
        SCOPED_TRACE(option);
        const CommandRun run =
            runProgram(std::string("copy ") + option + " 'host=dbhost password=s3cret dbname'", "env -u ZEBDICT_DATABASE");
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, std::string("zebdict copy: the URI of ") + option +
                               " is not a PostgreSQL connection string or URI: host=dbhost password=**** dbname\n");
    }
}

TEST_F(CopyCommand, ACopyToAndFromTellsTheRecordsOfEachFile) {
    seedSmallDictionary();
    const Told there = copy(CopyDirection::ToServer, false, driver, server);
    EXPECT_EQ(there.status, 0) << there.err;
    EXPECT_EQ(there.out, "PROJECT: 3 records\nSTRUCTURE: 4 records\nELEMENTS: 8 records\nKEYS_INDX: 4 records\n"
                         "LIBRARY: 0 records\n");
    EXPECT_EQ(there.err, "");

    TempDir home;
    SqliteDriver homeDriver(home.path());
    const Told back = copy(CopyDirection::FromServer, false, homeDriver, server);
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(back.out, there.out);
    EXPECT_TRUE(everyOrderOf(homeDriver) == everyOrderOf(driver));
}

// Refusals and failures: nothing on standard output, the reason on standard error.
TEST_F(CopyCommand, RefusalsSayWhyAndEndWithTheirStatus) {
    seedSmallDictionary();
    ASSERT_EQ(copy(CopyDirection::ToServer, false, driver, server).status, 0);

    const Told notEmpty = copy(CopyDirection::ToServer, false, driver, server);
    EXPECT_EQ(notEmpty.status, 1);
    EXPECT_EQ(notEmpty.err, "zebdict copy: the server already holds records (PROJECT 3, STRUCTURE 4, ELEMENTS 8, "
                            "KEYS_INDX 4); --replace overwrites them\n");
    EXPECT_EQ(copy(CopyDirection::FromServer, false, driver, server).err,
              "zebdict copy: the current directory already holds records (PROJECT 3, STRUCTURE 4, ELEMENTS 8, "
              "KEYS_INDX 4); --replace overwrites them\n");
    EXPECT_EQ(copy(CopyDirection::FromServer, true, driver, server).status, 0);

    // A data directory on a network drive is a file error.
    SqliteSettings nfs;
    nfs.fileSystem = [](const std::filesystem::path&) { return FileSystemType{0x6969}; };
    SqliteDriver onShare(dir.path(), nfs);
    const Told refused = copy(CopyDirection::ToServer, true, onShare, server);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "zebdict copy: PROJECT of the current directory: cannot be opened: Data directory is on a "
                           "network drive (nfs; for a team set ZEBDICT_DATABASE to a PostgreSQL server)\n");
}

}  // namespace
}  // namespace zeb::test
