// What only the PostgreSQL driver has: the connection string shown without its password, the
// choice of the driver by the settings, and a connection the server ends (a restart, a cut
// network, a station killed) reported as such, with the holds it had freed and the next
// operation connected again. The server tests need ZEB_TEST_PG.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "runtime/records/postgres_connection.h"
#include "runtime/records/postgres_driver.h"
#include "runtime/records/sqlite_driver.h"
#include "runtime/records/storage_choice.h"
#include "support/earlier_session.h"
#include "support/station.h"
#include "support/temp_dir.h"

namespace zeb::test {
namespace {

TEST(PostgresConnectionString, PasswordsAreMaskedWhereverTheyAre) {
    const struct {
        const char* given;
        const char* shown;
    } cases[] = {
        {"postgresql://team:s3cret@dbhost/dictionary", "postgresql://team:****@dbhost/dictionary"},
        {"postgres://team:s3cret@dbhost:5433/dictionary?sslmode=require", "postgres://team:****@dbhost:5433/dictionary?sslmode=require"},
        {"postgresql://team@dbhost/dictionary?password=s3cret&sslmode=require",
         "postgresql://team@dbhost/dictionary?password=****&sslmode=require"},
        {"host=dbhost password=s3cret dbname=dictionary", "host=dbhost password=**** dbname=dictionary"},
        {"host=dbhost password='s3 cret' dbname=dictionary", "host=dbhost password=**** dbname=dictionary"},
        {"host=dbhost password = s3cret", "host=dbhost password =****"},
        {"no pairs at all password=s3cret", "no pairs at all password=****"},
        {"host=dbhost\tpassword='it\\'s s3cret' dbname=d", "host=dbhost\tpassword=**** dbname=d"},
        {"postgresql://team@dbhost/dictionary", "postgresql://team@dbhost/dictionary"},
        {"host=dbhost dbname=dictionary", "host=dbhost dbname=dictionary"},
    };
    for (const auto& c : cases) {
        const std::string shown = maskedConninfo(c.given);
        EXPECT_EQ(c.shown, shown) << c.given;
        EXPECT_EQ(std::string::npos, shown.find("s3")) << shown;
    }
}

// Sets an environment variable for the scope (unset when `value` is null).
class ScopedSetting {
public:
    ScopedSetting(const char* name, const char* value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedSetting() {
        if (old_.empty()) unsetenv(name_);
        else setenv(name_, old_.c_str(), 1);
    }

private:
    const char* name_;
    std::string old_;
};

TEST(StorageChoice, TheSettingsChooseTheDriverAndABadOneIsToldWithoutItsPassword) {
    {
        ScopedSetting database(kDatabaseSetting, nullptr);
        const StorageChoice c = chooseStorage();
        EXPECT_NE(nullptr, dynamic_cast<SqliteDriver*>(c.driver.get()));
    }
    {
        ScopedSetting database(kDatabaseSetting, "postgresql://team@dbhost/dictionary");
        ScopedSetting schema(kSchemaSetting, "teamdict");
        const StorageChoice c = chooseStorage();
        const auto* pg = dynamic_cast<PostgresDriver*>(c.driver.get());
        ASSERT_NE(nullptr, pg) << c.error;
        EXPECT_EQ("teamdict", pg->settings().schema);
        EXPECT_EQ("postgresql://team@dbhost/dictionary", pg->conninfo());
    }
    {
        ScopedSetting database(kDatabaseSetting, "host=dbhost password=s3cret dbname");
        const StorageChoice c = chooseStorage();
        EXPECT_EQ(nullptr, c.driver);
        EXPECT_NE(std::string::npos, c.error.find("ZEBDICT_DATABASE")) << c.error;
        EXPECT_EQ(std::string::npos, c.error.find("s3cret")) << c.error;
    }
}

TEST(PostgresUnreachable, AnUnreachableServerIsAClearStatusWithoutThePassword) {
    TempDir dir;
    PostgresDriver driver("host=" + dir.path().string() + " port=1 password=s3cret connect_timeout=2");
    ProjectStation s{driver, ProjectLayout};
    EXPECT_EQ(Status::IoError, s->open(OpenMode::Shared));
    EXPECT_NE(std::string::npos, errorText().find("cannot connect to the database server")) << errorText();
    EXPECT_EQ(std::string::npos, errorText().find("s3cret")) << errorText();
}

// ---- the server ends a station's connection ------------------------------------------------------

class PostgresServer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!getenv("ZEB_TEST_PG")) GTEST_SKIP() << "ZEB_TEST_PG is not set: no PostgreSQL server";
        ASSERT_EQ(Status::Ok, a->create());
        ASSERT_EQ(Status::Ok, a->open(OpenMode::Shared));
        ASSERT_EQ(Status::Ok, b->open(OpenMode::Shared));
        for (int n = 1; n <= 3; ++n) ASSERT_EQ(Status::Ok, addProject(a, n, "P" + std::to_string(n)));
    }
    // Ends, on the server, every session that has this test's PROJECT file open.
    void endSessions() {
        PGconn* c = PQconnectdb(getenv("ZEB_TEST_PG"));
        const std::string sql = "SELECT count(pg_terminate_backend(pid)) FROM pg_locks WHERE locktype = 'advisory' AND "
                                "objsubid = 2 AND objid = 0 AND classid = '" + schema + ".project'::regclass::oid";
        PGresult* r = PQexec(c, sql.c_str());
        EXPECT_EQ(PGRES_TUPLES_OK, PQresultStatus(r)) << PQerrorMessage(c);
        PQclear(r);
        PQfinish(c);
    }
    static Status read(ProjectStation& s, double n) {
        s.clear();
        s.buf.PROJECT_NO = n;
        return s->getByKey(PRO_PROJECT_KEY);
    }

    TempDir dir;
    std::string schema = testSchema(dir.path());
    PostgresDriver driver{getenv("ZEB_TEST_PG") ? getenv("ZEB_TEST_PG") : "", PostgresSettings{.schema = schema}};
    ProjectStation a{driver, ProjectLayout};
    ProjectStation b{driver, ProjectLayout};
};

TEST_F(PostgresServer, ALostConnectionIsReportedAndTheNextOperationConnectsAgainWithItsHold) {
    ASSERT_EQ(Status::Ok, read(a, 2));
    ASSERT_EQ(Status::Ok, a->hold(1));
    ASSERT_EQ(Status::Ok, read(b, 2));
    ASSERT_EQ(Status::ParentHeld, b->hold(0));
    EXPECT_FALSE(b->heldByEarlierSession()) << "a's hold is another station's, though in the same process";
    endSessions();  // both stations' sessions

    EXPECT_EQ(Status::IoError, read(a, 1));
    EXPECT_NE(std::string::npos, errorText().find("connection to the database server was lost")) << errorText();
    ASSERT_EQ(Status::Ok, read(a, 1)) << errorText();  // connected again
    EXPECT_EQ("P1", trimmed(text(a.buf.PROJECT_NAME)));
    // b's first operation after the loss finds it too; a took its hold again when it connected.
    EXPECT_EQ(Status::IoError, read(b, 2));
    ASSERT_EQ(Status::Ok, read(b, 2));
    EXPECT_EQ(Status::ParentHeld, b->hold(0));
    ASSERT_EQ(Status::Ok, a->release());
    EXPECT_EQ(Status::Ok, b->hold(0));
    EXPECT_EQ(3, a->records());
}

TEST_F(PostgresServer, ATransactionCutShortIsNotSavedAndWritesNothingAfterwards) {
    ASSERT_EQ(Status::Ok, a->beginTransaction(1));
    ASSERT_EQ(Status::Ok, addProject(a, 10, "in the transaction"));
    endSessions();
    // The add after the loss must not go through on its own, outside the transaction.
    EXPECT_EQ(Status::IoError, addProject(a, 11, "after the loss"));
    EXPECT_EQ(Status::IoError, addProject(a, 11, "after the loss"));
    EXPECT_EQ(Status::IoError, a->commit());
    EXPECT_NE(std::string::npos, errorText().find("not saved")) << errorText();
    EXPECT_EQ(Status::InvalidRequest, a->commit());
    EXPECT_EQ(Status::Ok, addProject(a, 12, "afterwards"));
    EXPECT_EQ(0, b->records());  // b's session went too
    EXPECT_EQ(Status::IoError, lastStatus());
    EXPECT_EQ(4, b->records());
    EXPECT_EQ(Status::RecordNotFound, read(b, 10));
    EXPECT_EQ(Status::RecordNotFound, read(b, 11));
}

TEST_F(PostgresServer, AKilledStationLeavesNoHoldBehind) {
    Child child([&](Child& c) {
        PostgresDriver own{getenv("ZEB_TEST_PG"), PostgresSettings{.schema = schema}};
        ProjectStation s{own, ProjectLayout};
        if (s->open(OpenMode::Exclusive) == Status::Ok) return 4;  // a's open must refuse it
        if (s->open(OpenMode::Shared) != Status::Ok || read(s, 3) != Status::Ok || s->hold(0) != Status::Ok) return 1;
        c.tellParent();
        c.heardFromParent(60000);
        return 0;
    });
    ASSERT_TRUE(child.heardFromChild(60000));
    ASSERT_EQ(Status::Ok, read(a, 3));
    ASSERT_EQ(Status::ParentHeld, a->hold(0));
    child.kill();
    EXPECT_EQ(Status::Ok, a->hold(5)) << "the server frees the hold when the station's connection ends";
}

// A hold refused because of a session the server keeps for this very station (the program lost
// it when its network went) is told as that, not as another user's; any other holder is another
// station.
TEST_F(PostgresServer, AHoldKeptByAnEarlierSessionOfThisStationIsToldAsSuch) {
    const std::string own = stationName();
    const std::string machine = own.substr(0, own.rfind(' ') + 1);  // "zebdict <machine> <boot> "
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    waitpid(ended, nullptr, 0);
    const struct {
        const char* name;
        std::string applicationName;
        bool earlier;
    } cases[] = {
        {"this process's lost session", own, true},
        {"an earlier run of the program on this machine", machine + std::to_string(ended), true},
        {"another run on this machine that still lives", machine + std::to_string(getppid()), false},
        {"the same process number on another machine", "zebdict othermachine 00000000 " + std::to_string(getpid()), false},
        {"another program", "psql", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HoldingSession holder(getenv("ZEB_TEST_PG"), c.applicationName, schema + ".project", "project_no = 2");
        ASSERT_EQ("", holder.why());
        ASSERT_EQ(Status::Ok, read(a, 2));
        EXPECT_EQ(Status::ParentHeld, a->hold(0));
        EXPECT_EQ(c.earlier, a->heldByEarlierSession());
        EXPECT_NE(std::string::npos, errorText().find(c.earlier ? "an earlier connection of this station" : "another station"))
            << errorText();
    }
    ASSERT_EQ(Status::Ok, read(a, 2));
    EXPECT_EQ(Status::Ok, a->hold(2)) << "the record is free once those sessions ended";
}

// Every connection asks the server to probe a silent station, unless the connection string
// says otherwise; the string's own server options follow ours, so a setting there wins.
TEST(PostgresServerOptions, KeepalivesComeFirstAndTheUsersOwnOptionsWin) {
    const std::string ours =
        "-c tcp_keepalives_idle=10 -c tcp_keepalives_interval=5 -c tcp_keepalives_count=4 -c tcp_user_timeout=30000";
    EXPECT_EQ(ours, serverOptions(""));
    EXPECT_EQ(ours + " -c tcp_keepalives_idle=60 -c search_path=team", serverOptions("-c tcp_keepalives_idle=60 -c search_path=team"));
}

}  // namespace
}  // namespace zeb::test
