// `zebdict copy` through a PostgreSQL server (ZEB_TEST_PG; skipped when it is not set): a round
// trip keeps every byte of every record and memo, and the command works as a user runs it.
#include <libpq-fe.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>

#include "commands/copy_command.h"
#include "support/copy_files.h"
#include "support/report_fixture.h"
#include "runtime/records/postgres_driver.h"

namespace zeb::test {
namespace {

namespace fs = std::filesystem;
using commands::CopyDirection;
using commands::runCopy;

std::string testServer() {
    const char* pg = std::getenv("ZEB_TEST_PG");
    return pg ? pg : "";
}

// A schema of this test process on the test server, dropped at the end.
class ServerSchema {
public:
    ServerSchema() {
        static std::atomic<int> serial{0};
        name_ = "zt_copy_" + std::to_string(::getpid()) + "_" + std::to_string(serial++);
    }
    ~ServerSchema() {
        PGconn* pg = PQconnectdb(testServer().c_str());
        if (PQstatus(pg) == CONNECTION_OK) {
            PQclear(PQexec(pg, "SET client_min_messages = warning"));
            PQclear(PQexec(pg, ("DROP SCHEMA IF EXISTS " + name_ + " CASCADE").c_str()));
        }
        PQfinish(pg);
    }
    ServerSchema(const ServerSchema&) = delete;
    ServerSchema& operator=(const ServerSchema&) = delete;
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

class CopyThroughServer : public CopyFiles {
protected:
    void SetUp() override {
        if (testServer().empty()) GTEST_SKIP() << "ZEB_TEST_PG is not set: no PostgreSQL server to copy to";
        CopyFiles::SetUp();
        seedEveryKindOfValue();
    }
    PostgresDriver serverDriver() {
        PostgresSettings settings;
        settings.schema = schema.name();
        return PostgresDriver(testServer(), settings);
    }
    ServerSchema schema;
};

TEST_F(CopyThroughServer, ARoundTripKeepsEveryByteAndEveryOrder) {
    const std::vector<FileBytes> source = everyOrderOf(driver);
    ASSERT_EQ(source[0].size(), 5u);  // PROJECT in record-id order
    PostgresDriver server = serverDriver();
    std::ostringstream out, err;
    ASSERT_EQ(runCopy(CopyDirection::ToServer, false, driver, server, out, err), 0) << err.str();
    EXPECT_TRUE(everyOrderOf(server) == source);

    TempDir home;
    SqliteDriver homeDriver(home.path());
    ASSERT_EQ(runCopy(CopyDirection::FromServer, false, homeDriver, server, out, err), 0) << err.str();
    EXPECT_TRUE(everyOrderOf(homeDriver) == source);
    EXPECT_TRUE(everyOrderOf(driver) == source);
}

// As a user runs it: to the server, refused a second time, and back into a directory whose files
// were removed, which then holds what it held before.
TEST_F(CopyThroughServer, TheCommandCopiesToTheServerAndBack) {
    const std::vector<FileBytes> before = everyOrderOf(driver);
    ScopedEnv schemaSetting("ZEBDICT_SCHEMA", schema.name());
    const std::string uri = " '" + testServer() + "'";

    const CommandRun to = runProgram("copy --to" + uri);
    ASSERT_EQ(to.status, 0) << to.err;
    EXPECT_EQ(to.out, "PROJECT: 5 records\nSTRUCTURE: 4 records\nELEMENTS: 8 records\nKEYS_INDX: 4 records\n"
                      "LIBRARY: 4 records\n");
    const CommandRun again = runProgram("copy --to" + uri);
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "zebdict copy: the server already holds records (PROJECT 5, STRUCTURE 4, ELEMENTS 8, "
                         "KEYS_INDX 4, LIBRARY 4); --replace overwrites them\n");
    EXPECT_EQ(runProgram("copy --replace --to" + uri).status, 0);

    bindDictionaryFiles(std::make_unique<SqliteDriver>(dir.path()));  // nothing of the directory open here
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().filename().string().find(".db") != std::string::npos) fs::remove(entry.path());
    const CommandRun from = runProgram("copy --from" + uri);
    ASSERT_EQ(from.status, 0) << from.err;
    EXPECT_EQ(from.out, to.out);
    EXPECT_TRUE(everyOrderOf(driver) == before);
}

// What the server says beside its answers (here a trigger's warning on each insert) reaches the
// user on standard error, each line with the program's name, and the copy goes on.
TEST_F(CopyThroughServer, TheServersNoticesAreToldOnStandardErrorWithTheProgramsNameAndWrittenOut) {
    ScopedEnv schemaSetting("ZEBDICT_SCHEMA", schema.name());
    const std::string uri = " '" + testServer() + "'";
    ASSERT_EQ(runProgram("copy --to" + uri).status, 0);
    PGconn* pg = PQconnectdb(testServer().c_str());
    PGresult* made = PQexec(pg, ("CREATE FUNCTION " + schema.name() + ".warn() RETURNS trigger LANGUAGE plpgsql AS "
                                 "$$BEGIN RAISE WARNING 'the trigger saw project % %', NEW.project_no, chr(27) || '[2J'; RETURN NEW; END$$; "
                                 "CREATE TRIGGER warn BEFORE INSERT ON " + schema.name() +
                                 ".project FOR EACH ROW EXECUTE FUNCTION " + schema.name() + ".warn()").c_str());
    EXPECT_EQ(PQresultStatus(made), PGRES_COMMAND_OK) << PQerrorMessage(pg);
    PQclear(made);
    PQfinish(pg);

    const CommandRun run = runProgram("copy --replace --to" + uri);
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.err);
    int told = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.rfind("zebdict: the database server says: WARNING: the trigger saw project ", 0), 0u) << line;
        // The escape sequence in the notice (it would clear the terminal) is written out.
        EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
        EXPECT_NE(line.find(" \\x1b[2J"), std::string::npos) << line;
        ++told;
    }
    EXPECT_EQ(told, 5) << "one line for each of the five projects\n" << run.err;
}

// A misspelt ZEBDICT_SCHEMA names a schema that does not exist: the copy back is refused and the
// directory's files keep their records, with --replace too.
TEST_F(CopyThroughServer, ASchemaThatDoesNotExistIsRefusedAndReplacesNothing) {
    const std::vector<FileBytes> before = everyOrderOf(driver);
    ScopedEnv schemaSetting("ZEBDICT_SCHEMA", schema.name() + "_misspelt");
    bindDictionaryFiles(std::make_unique<SqliteDriver>(dir.path()));  // nothing of the directory open here
    const CommandRun from = runProgram("copy --replace --from '" + testServer() + "'");
    EXPECT_EQ(from.status, 2);
    EXPECT_EQ(from.out, "");
    EXPECT_EQ(from.err, "zebdict copy: the server holds none of the dictionary's files (PROJECT, STRUCTURE, ELEMENTS, "
                        "KEYS_INDX, LIBRARY); nothing was copied (ZEBDICT_SCHEMA names the schema: \"" +
                            schema.name() + "_misspelt\")\n");
    EXPECT_TRUE(everyOrderOf(driver) == before);
}

}  // namespace
}  // namespace zeb::test
