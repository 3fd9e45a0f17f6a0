// Values another SQLite tool wrote that no field can hold stay confined to their record: the
// record is read with the field's nearest sound value, and the records around it read as ever.
#include <gtest/gtest.h>

#include <functional>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/records/sqlite_schema.h"
#include "support/station.h"
#include "support/temp_dir.h"

namespace zeb::test {
namespace {

// Three records in each file: projects 1..3, library entries A..C.
void seedProjects(ProjectStation& pro) {
    for (int n = 1; n <= 3; ++n) {
        pro.clear();
        pro.buf.PROJECT_NO = n;
        setText(pro.buf.PROJECT_NAME, "P" + std::to_string(n));
        setText(pro.buf.PROJECT_TEXT, "memo");
        // The day number the neighbours must still show after project 2 is damaged; a wrong or
        // emptied date there means the bad value spread.
        pro.buf.DATE_COMPLETED = 80000;
        ASSERT_EQ(Status::Ok, pro->add());
    }
}

// LENGTH is given as a count of hundredths, so 1250 stands for 12.50, packed into the field's 3
// bytes. The type is the key, which makes a pass in key order meet A, B and C in that order.
void seedLibrary(LibraryStation& lib) {
    for (const char* type : {"A", "B", "C"}) {
        lib.clear();
        setText(lib.buf.FIELD_TYPE_DEF, type);
        ASSERT_TRUE(storeDecimalHundredths(lib.buf.LENGTH, 3, 1250));
        ASSERT_EQ(Status::Ok, lib->add());
    }
}

// Goes to the database file over a connection of its own, past the driver, so values no field
// could hold can be stored. The text may hold several statements separated by semicolons.
void sql(const std::filesystem::path& file, const std::string& statement) {
    RawDb raw{file};
    ASSERT_EQ(SQLITE_OK, raw.exec(statement)) << statement << ": " << sqlite3_errmsg(raw.get());
}

// The PROJECT table as another tool might make it again: the same columns, all nullable.
std::string nullableProjectTable() {
    std::string create = sqlite_schema::createTableSql(ProjectLayout);
    // Each erase shortens the text and the search starts again, until no column carries the
    // constraint. Were one left, storing NULL in its column would be refused.
    for (const std::string_view constraint : {" NOT NULL DEFAULT ''", " NOT NULL DEFAULT 0"})
        for (std::size_t at; (at = create.find(constraint)) != std::string::npos;) create.erase(at, constraint.size());
    // The rename frees the name PROJECT for the new table. SELECT * copies by position, which
    // works because both tables come from the same layout. The old indexes follow the renamed
    // table and go with it, so their names are free again when the loop below creates them.
    std::string sql = "ALTER TABLE PROJECT RENAME TO OLD; " + create + "; INSERT INTO PROJECT SELECT * FROM OLD; DROP TABLE OLD";
    for (const KeyDecl& key : ProjectLayout.keys) sql += "; " + sqlite_schema::createIndexSql(ProjectLayout, key);
    return sql;
}

TEST(ForeignValues, AProjectValueNoFieldHoldsIsReadAsItsNearestSoundValue) {
    // As wide as the field: a NULL name has to fill the whole buffer with blanks, so it is
    // compared untrimmed.
    const std::string blankName(sizeof ProjectRecord{}.PROJECT_NAME, ' ');
    struct Case {
        const char* what;
        std::string statement;  // on project 2
        std::function<void(const ProjectStation&)> check;
    } cases[] = {
        {"date past any day number", "UPDATE PROJECT SET DATE_COMPLETED = 9223372036854775807 WHERE PROJECT_NO = 2",
         [](const ProjectStation& p) { EXPECT_EQ(kNoDate, p.buf.DATE_COMPLETED); }},
        {"date before any day number", "UPDATE PROJECT SET DATE_COMPLETED = -9223372036854775808 WHERE PROJECT_NO = 2",
         [](const ProjectStation& p) { EXPECT_EQ(kNoDate, p.buf.DATE_COMPLETED); }},
        {"date as a huge real", "UPDATE PROJECT SET DATE_COMPLETED = 1e30 WHERE PROJECT_NO = 2",
         [](const ProjectStation& p) { EXPECT_EQ(kNoDate, p.buf.DATE_COMPLETED); }},
        {"date as text", "UPDATE PROJECT SET DATE_COMPLETED = 'soon' WHERE PROJECT_NO = 2",
         [](const ProjectStation& p) { EXPECT_EQ(kNoDate, p.buf.DATE_COMPLETED); }},
        {"number the real keeps", "UPDATE PROJECT SET PROJECT_NO = 1e30 WHERE PROJECT_NO = 2",
         [](const ProjectStation& p) { EXPECT_EQ(1e30, p.buf.PROJECT_NO); }},
        {"nulls in a nullable table",
         nullableProjectTable() +
             "; UPDATE PROJECT SET PROJECT_NAME = NULL, DATE_COMPLETED = NULL, PROJECT_TEXT = NULL "
             "WHERE PROJECT_NO = 2",
         [&](const ProjectStation& p) {
             EXPECT_EQ(blankName, text(p.buf.PROJECT_NAME));
             EXPECT_EQ(kNoDate, p.buf.DATE_COMPLETED);
             EXPECT_EQ("", trimmed(text(p.buf.PROJECT_TEXT)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        SqliteDriver driver{dir.path()};
        ProjectStation pro{driver, ProjectLayout};
        ASSERT_EQ(Status::Ok, pro->create());
        ASSERT_EQ(Status::Ok, pro->open(OpenMode::Shared));
        seedProjects(pro);
        ASSERT_EQ(Status::Ok, pro->close());
        // One transaction, so remaking the table and changing the record take effect together or
        // not at all.
        sql(dir / "PROJECT.db", "BEGIN; " + c.statement + "; COMMIT");
        ASSERT_EQ(Status::Ok, pro->open(OpenMode::Shared)) << errorText();
        ASSERT_EQ(Status::Ok, pro->set(PRO_PROJECT_KEY));
        int read = 0, checked = 0;
        Status s;
        // The last status is kept to tell the end of the file, NoRecord, from a pass that broke
        // off at the changed record.
        while ((s = pro->next()) == Status::Ok) {
            ++read;
            const std::string name = trimmed(text(pro.buf.PROJECT_NAME));
            // The changed record is known by elimination: its number may now be 1e30, which also
            // moves it behind project 3, and its name may be NULL.
            if (name != "P1" && name != "P3") {
                c.check(pro);
                ++checked;
            } else {
                EXPECT_EQ(80000, pro.buf.DATE_COMPLETED);
            }
        }
        EXPECT_EQ(Status::NoRecord, s) << errorText();
        EXPECT_EQ(3, read);
        // Shows that the case's check really ran, and on one record only.
        EXPECT_EQ(1, checked);
    }
}

class ForeignLibraryValues : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_EQ(Status::Ok, lib->create());
        ASSERT_EQ(Status::Ok, lib->open(OpenMode::Shared));
        seedLibrary(lib);
    }
    // Members are destroyed in reverse order: the station, then its driver, then the directory
    // holding the file.
    TempDir dir;
    SqliteDriver driver{dir.path()};
    LibraryStation lib{driver, LibraryLayout};
};

// Five digits fit, so the limit is 999.99, or 99999 hundredths. 1000 is just past it, SQLite reads
// 9e999 as infinity, text counts as 0, and 999.994 is 99999.4 hundredths, read as 99999.
TEST_F(ForeignLibraryValues, APackedDecimalPastItsDigitsIsReadAsItsLimit) {
    struct Case {
        const char* value;
        std::int64_t hundredths;
    } cases[] = {{"1e30", 99999}, {"-1e30", -99999}, {"1000", 99999}, {"9e999", 99999}, {"-9e999", -99999},
                 {"'many'", 0}, {"999.994", 99999}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The file stays open and is not seeded again, since each case overwrites the value the
        // last one left in B.
        sql(dir / "LIBRARY.db", std::string("UPDATE LIBRARY SET LENGTH = ") + c.value + " WHERE FIELD_TYPE_DEF = 'B'");
        ASSERT_EQ(Status::Ok, lib->set(LIB_LIB_KEY));
        // A length that cannot be unpacked is listed as -1, which no case expects.
        std::vector<std::int64_t> lengths;
        Status s;
        while ((s = lib->next()) == Status::Ok) lengths.push_back(loadDecimalHundredths(lib.buf.LENGTH, 3).value_or(-1));
        EXPECT_EQ(Status::NoRecord, s) << errorText();
        EXPECT_EQ((std::vector<std::int64_t>{1250, c.hundredths, 1250}), lengths);
    }
}

}  // namespace
}  // namespace zeb::test
