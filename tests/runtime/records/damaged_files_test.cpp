// Damaged and foreign files: every one gets a status and a clear text, never a crash.
#include <gtest/gtest.h>

#include <fstream>

#include "support/station.h"
#include "support/temp_dir.h"

namespace zeb::test {
namespace {

class DamagedFileTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_EQ(Status::Ok, pro->create());
        ASSERT_EQ(Status::Ok, pro->open(OpenMode::Shared));
        for (int n = 1; n <= 20; ++n) ASSERT_EQ(Status::Ok, addProject(pro, n, "P" + std::to_string(n)));
        ASSERT_EQ(Status::Ok, pro->close());
    }
    std::filesystem::path db() const { return dir / "PROJECT.db"; }
    void sql(const std::string& statement) { ASSERT_TRUE(RawSql(dir.path(), "PROJECT").exec(statement)) << statement; }
    TempDir dir;
    TestDriver driver{dir.path()};
    ProjectStation pro{driver, ProjectLayout};
};

TEST_F(DamagedFileTest, AnIndexDroppedWithTheShellIsRebuilt) {
    const std::string shell = onPostgres() ? "psql -qX '" + std::string(std::getenv("ZEB_TEST_PG")) +
                                                 "' -c 'DROP INDEX " + testSchema(dir.path()) + ".PROJECT_KEY'"
                                           : "sqlite3 '" + db().string() + "' 'DROP INDEX PROJECT_KEY'";
    const std::string out = commandOutput(shell + " 2>&1");
    ASSERT_EQ("", out);
    EXPECT_EQ(Status::KeysInvalid, pro->open(OpenMode::Shared));
    EXPECT_NE(std::string::npos, errorText().find("PROJECT_KEY")) << errorText();
    EXPECT_EQ(Status::KeysInvalid, pro->open(OpenMode::Exclusive));
    ASSERT_EQ(Status::Ok, pro->buildKeys());
    ASSERT_EQ(Status::Ok, pro->close());
    ASSERT_EQ(Status::Ok, pro->open(OpenMode::Shared));
    EXPECT_EQ(20, pro->records());
    EXPECT_EQ(Status::DuplicateKey, addProject(pro, 5, "again"));  // unique once more
}

TEST_F(DamagedFileTest, KeysCannotBeRebuiltWhileAnotherStationHasTheFile) {
    ProjectStation other{driver, ProjectLayout};
    ASSERT_EQ(Status::Ok, other->open(OpenMode::Shared));
    sql("DROP INDEX PROJECT_KEY");
    EXPECT_EQ(Status::KeysInvalid, pro->open(OpenMode::Shared));
    EXPECT_EQ(Status::AccessDenied, pro->buildKeys());
    ASSERT_EQ(Status::Ok, other->close());
    EXPECT_EQ(Status::Ok, pro->buildKeys());
}

TEST_F(DamagedFileTest, IndexesThatDoNotMatchTheirKeyAreInvalid) {
    const char* damage[] = {
        "DROP INDEX PROJECT_KEY; CREATE INDEX PROJECT_KEY ON PROJECT (PROJECT_NO)",     // not unique
        "DROP INDEX PROJECT_KEY; CREATE UNIQUE INDEX PROJECT_KEY ON PROJECT (PROJECT_NAME)",  // other column
    };
    for (const char* statement : damage) {
        sql(statement);
        EXPECT_EQ(Status::KeysInvalid, pro->open(OpenMode::Shared)) << statement;
        EXPECT_EQ(Status::Ok, pro->buildKeys()) << statement;
        EXPECT_EQ(Status::Ok, pro->open(OpenMode::Shared)) << statement;
        EXPECT_EQ(Status::Ok, pro->close());
    }
}

TEST_F(DamagedFileTest, AUniqueKeyThatTheRecordsBreakCannotBeBuilt) {
    sql("DROP INDEX PROJECT_KEY; UPDATE PROJECT SET PROJECT_NO = 1 WHERE PROJECT_NO = 2");
    EXPECT_EQ(Status::DuplicateKey, pro->buildKeys());
    EXPECT_NE(std::string::npos, errorText().find("PROJECT_KEY")) << errorText();
    EXPECT_EQ(Status::KeysInvalid, pro->open(OpenMode::Shared));  // nothing half built
}

TEST_F(DamagedFileTest, ATableThatDoesNotMatchTheLayoutIsInvalid) {
    struct Case {
        const char* what;
        const char* statement;
        const char* mentioned;
        Status onServer;  // on a server a table that is not there is a file that is not there
    } cases[] = {
        {"missing column", "ALTER TABLE PROJECT DROP COLUMN PROJECT_MILES", "PROJECT_MILES", Status::LayoutInvalid},
        {"mistyped column",
         "ALTER TABLE PROJECT DROP COLUMN DATE_COMPLETED; ALTER TABLE PROJECT ADD COLUMN DATE_COMPLETED TEXT",
         "DATE_COMPLETED", Status::LayoutInvalid},
        {"missing table", "DROP TABLE PROJECT", "PROJECT", Status::FileNotFound},
    };
    for (const Case& c : cases) {
        TempDir fresh;
        TestDriver d{fresh.path()};
        ProjectStation s{d, ProjectLayout};
        ASSERT_EQ(Status::Ok, s->create());
        ASSERT_TRUE(RawSql(fresh.path(), "PROJECT").exec(c.statement)) << c.what;
        const Status expected = onPostgres() ? c.onServer : Status::LayoutInvalid;
        EXPECT_EQ(expected, s->open(OpenMode::Shared)) << c.what;
        EXPECT_NE(std::string::npos, errorText().find(c.mentioned)) << c.what << ": " << errorText();
        EXPECT_EQ(expected, s->buildKeys()) << c.what;
    }
}

// Overwrites the root page of `tree` (a table or an index) in a closed database file with
// garbage.
void damageRootPage(const std::filesystem::path& file, const std::string& tree) {
    std::int64_t root = 0, pageSize = 0;
    {
        RawDb raw{file};
        root = std::stoll(raw.scalar("SELECT rootpage FROM sqlite_master WHERE name = '" + tree + "'"));
        pageSize = std::stoll(raw.scalar("PRAGMA page_size"));
    }
    ASSERT_FALSE(std::filesystem::exists(file.string() + "-wal"));  // the pages are all in the file
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp((root - 1) * pageSize);
    const std::string garbage(static_cast<std::size_t>(pageSize), '\xee');
    f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

// Damage met while reading through a key: in the key's index it is a key file to rebuild (46),
// in the records themselves it stays a damaged file (90).
TEST_F(DamagedFileTest, ADamagedIndexPageReadsAsInvalidKeysAndADamagedTablePageDoesNot) {
    struct Case {
        const char* tree;  // whose root page is damaged
        Status expected;
    } cases[] = {{"PROJECT_KEY", Status::KeysInvalid}, {"PROJECT", Status::NotADatabase}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tree);
        TempDir fresh;
        SqliteDriver d{fresh.path()};
        ProjectStation s{d, ProjectLayout};
        ASSERT_EQ(Status::Ok, s->create());
        ASSERT_EQ(Status::Ok, s->open(OpenMode::Shared));
        for (int n = 1; n <= 20; ++n) ASSERT_EQ(Status::Ok, addProject(s, n, "P" + std::to_string(n)));
        ASSERT_EQ(Status::Ok, s->close());  // the last connection folds the log into the file
        damageRootPage(fresh / "PROJECT.db", c.tree);

        ASSERT_EQ(Status::Ok, s->open(OpenMode::Shared));
        ASSERT_EQ(Status::Ok, s->set(PRO_PROJECT_KEY));
        EXPECT_EQ(c.expected, s->next()) << errorText();
        if (c.expected == Status::KeysInvalid) {
            EXPECT_NE(std::string::npos, errorText().find("an index of PROJECT.db is damaged")) << errorText();
        }
        ASSERT_EQ(Status::Ok, s->close());
    }
}

// The read that meets the damaged index tells 46, and the open-file guard's repair (close, open
// exclusively, rebuild, close, open shared) mends it: every record reads back in key order and
// the file is whole again.
TEST_F(DamagedFileTest, ADamagedIndexPageIsRebuiltByTheOpenFileGuardsRepair) {
    ZEB_SQLITE_ONLY("damages a page of the SQLite file");
    ASSERT_EQ(Status::Ok, pro->open(OpenMode::Shared));
    for (int n = 40; n > 20; --n) ASSERT_EQ(Status::Ok, addProject(pro, n, "P" + std::to_string(n)));  // key order is not id order
    ASSERT_EQ(Status::Ok, pro->close());
    damageRootPage(db(), "PROJECT_KEY");

    ASSERT_EQ(Status::Ok, pro->open(OpenMode::Shared));
    ASSERT_EQ(Status::Ok, pro->set(PRO_PROJECT_KEY));
    ASSERT_EQ(Status::KeysInvalid, pro->next()) << errorText();

    ASSERT_EQ(Status::Ok, pro->close());
    ASSERT_EQ(Status::Ok, pro->open(OpenMode::Exclusive));
    ASSERT_EQ(Status::Ok, pro->buildKeys()) << errorText();
    ASSERT_EQ(Status::Ok, pro->close());
    ASSERT_EQ(Status::Ok, pro->open(OpenMode::Shared)) << errorText();
    EXPECT_EQ(40, pro->records());
    ASSERT_EQ(Status::Ok, pro->set(PRO_PROJECT_KEY));
    int expected = 1;
    Status s;
    while ((s = pro->next()) == Status::Ok) {
        EXPECT_EQ(expected, pro.buf.PROJECT_NO);
        EXPECT_EQ("P" + std::to_string(expected), trimmed(text(pro.buf.PROJECT_NAME)));
        ++expected;
    }
    EXPECT_EQ(Status::NoRecord, s) << errorText();
    EXPECT_EQ(41, expected);
    EXPECT_EQ(Status::DuplicateKey, addProject(pro, 7, "again"));  // unique once more
    ASSERT_EQ(Status::Ok, pro->close());
    RawDb raw{db()};
    EXPECT_EQ("ok", raw.scalar("PRAGMA integrity_check"));
}

// Damage among the records themselves is no key to rebuild: the rebuild refuses and leaves the
// schema as it found it.
TEST_F(DamagedFileTest, ARebuildDoesNotGoPastADamagedTablePage) {
    ZEB_SQLITE_ONLY("damages a page of the SQLite file");
    damageRootPage(db(), "PROJECT");
    EXPECT_EQ(Status::NotADatabase, pro->buildKeys());
    EXPECT_EQ("PROJECT", errorFile());
    RawDb raw{db()};
    EXPECT_EQ("1", raw.scalar("SELECT count(*) FROM sqlite_master WHERE name = 'PROJECT_KEY'"));
}

// A file of no bytes (another tool or a crash left it) is not a data file, and nothing may write
// to it before that is seen: not an open of either mode, a rebuild or a create.
TEST_F(DamagedFileTest, AFileOfNoBytesIsRefusedAndLeftAsItIs) {
    ZEB_SQLITE_ONLY("empties the SQLite file");
    std::filesystem::resize_file(db(), 0);
    std::ofstream(dir / "PROJECT.db-wal", std::ios::binary) << "a log another tool left";
    for (OpenMode mode : {OpenMode::Shared, OpenMode::Exclusive}) {
        EXPECT_EQ(Status::NotADatabase, pro->open(mode));
        EXPECT_NE(std::string::npos, errorText().find("PROJECT.db is empty")) << errorText();
        EXPECT_EQ("PROJECT", errorFile());
    }
    EXPECT_EQ(Status::NotADatabase, pro->buildKeys());
    EXPECT_NE(Status::Ok, pro->create());
    EXPECT_EQ(0u, std::filesystem::file_size(db()));
    EXPECT_EQ(23u, std::filesystem::file_size(dir / "PROJECT.db-wal"));
    EXPECT_FALSE(std::filesystem::exists(dir / "PROJECT.db-shm"));
}

TEST_F(DamagedFileTest, GarbageAndTruncatedFilesGetAStatus) {
    ZEB_SQLITE_ONLY("overwrites and cuts the SQLite file");
    const auto size = std::filesystem::file_size(db());
    std::string original;
    {
        std::ifstream in(db(), std::ios::binary);
        original.assign(std::istreambuf_iterator<char>(in), {});
    }
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"garbage", std::string(8192, '\x5a')},
        {"text file", "this is not a database\n"},
        {"truncated header", original.substr(0, 50)},
        {"truncated pages", original.substr(0, size / 2)},
        {"damaged page", original.substr(0, 4096) + std::string(size - 4096, '\xee')},
    };
    for (const Case& c : cases) {
        {
            std::ofstream out(db(), std::ios::binary | std::ios::trunc);
            out << c.bytes;
        }
        std::filesystem::remove(dir / "PROJECT.db-wal");
        std::filesystem::remove(dir / "PROJECT.db-shm");
        Status s = pro->open(OpenMode::Shared);
        if (s == Status::Ok) {  // the damage may only show when the records are read
            pro->set(PRO_PROJECT_KEY);
            while ((s = pro->next()) == Status::Ok) {
            }
        }
        EXPECT_NE(Status::Ok, s) << c.what;
        EXPECT_NE(Status::NoRecord, s) << c.what;
        EXPECT_EQ("PROJECT", errorFile()) << c.what;
        pro->close();
    }
    std::ofstream(db(), std::ios::binary | std::ios::trunc) << "garbage";
    EXPECT_EQ(Status::NotADatabase, pro->open(OpenMode::Shared));
    EXPECT_NE(std::string::npos, errorText().find("PROJECT.db")) << errorText();
}

}  // namespace
}  // namespace zeb::test
