// Text another SQLite tool stored that the record buffers cannot hold exactly (characters
// outside code page 437, more than the field holds, trailing blanks) survives a write of its
// record: unless its field was edited, it is written back exactly as stored.
#include <gtest/gtest.h>

#include <functional>

#include "support/station.h"
#include "support/temp_dir.h"
#include "support/test_storage.h"

namespace zeb::test {
namespace {

// Raw SQL on the project file of the test's storage, as another tool writes it.
void sql(const std::filesystem::path& dir, const std::string& statement) {
    ASSERT_TRUE(RawSql(dir, "PROJECT").exec(statement)) << statement;
}

std::string stored(const std::filesystem::path& dir, const std::string& column, int project) {
    return RawSql(dir, "PROJECT").scalar("SELECT " + column + " FROM PROJECT WHERE PROJECT_NO = " + std::to_string(project));
}

const std::string kForeignName = "\xC3\x98resund \xE2\x80\x93 \xE2\x82\xAC";        // Øresund – €
const std::string kForeignMemo = "\xC3\x86r\xC3\xB8\nna\xC3\xAFve \xE2\x98\xBA \xE2\x82\xAC";  // Ærø, naïve ☺ €

class StoredText : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_EQ(Status::Ok, pro->create());
        ASSERT_EQ(Status::Ok, pro->open(OpenMode::Shared));
    }
    // Projects 1..count named "P<n>"; `statement` then runs on the file from another tool.
    void seed(int count, const std::string& statement) {
        for (int n = 1; n <= count; ++n) ASSERT_EQ(Status::Ok, addProject(pro, n, "P" + std::to_string(n), "memo"));
        ASSERT_EQ(Status::Ok, pro->close());
        sql(file(), "BEGIN; " + statement + "; COMMIT");
        ASSERT_EQ(Status::Ok, pro->open(OpenMode::Shared)) << errorText();
    }
    // Where raw SQL finds the project file: the test's directory or its server schema.
    const std::filesystem::path& file() const { return dir.path(); }

    TempDir dir;
    TestDriver driver{dir.path()};
    ProjectStation pro{driver, ProjectLayout};
};

TEST_F(StoredText, AnUneditedTextIsWrittenBackAsStoredAndAnEditedOneAsTyped) {
    const std::string longName(70, 'L');
    struct Case {
        const char* what;
        std::string name, memo;                  // as stored by the other tool
        std::function<void(ProjectStation&)> edit;  // besides the completion date
        std::string nameAfter, memoAfter;        // as stored after the write
    } cases[] = {
        {"characters outside code page 437", kForeignName, kForeignMemo, [](ProjectStation&) {}, kForeignName,
         kForeignMemo},
        {"the name edited", kForeignName, kForeignMemo, [](ProjectStation& p) { setText(p.buf.PROJECT_NAME, "Oresund"); },
         "Oresund", kForeignMemo},
        {"the memo edited", kForeignName, kForeignMemo, [](ProjectStation& p) { setText(p.buf.PROJECT_TEXT, "5 EUR"); },
         kForeignName, "5 EUR"},
        {"more than the field holds, trailing blanks", longName, "line  ", [](ProjectStation&) {}, longName, "line  "},
        {"a glyph typed for a control byte", "\xE2\x98\xBA", "\xE2\x99\xA5", [](ProjectStation&) {}, "\xE2\x98\xBA",
         "\xE2\x99\xA5"},
    };
    // By key, by record number, in a sequence.
    const std::function<Status(ProjectStation&, long)> reads[] = {
        [](ProjectStation& p, long) {
            p.buf.PROJECT_NO = 2;
            return p->getByKey(PRO_PROJECT_KEY);
        },
        [](ProjectStation& p, long id) { return p->getByRecordNumber(id); },
        [](ProjectStation& p, long) {
            EXPECT_EQ(Status::Ok, p->set(PRO_PROJECT_KEY));
            EXPECT_EQ(Status::Ok, p->next());
            return p->next();
        },
    };
    int project = 0;
    for (const Case& c : cases) {
        for (const auto& read : reads) {
            SCOPED_TRACE(c.what + (" / read " + std::to_string(&read - reads)));
            ++project;
            ASSERT_EQ(Status::Ok, addProject(pro, project * 10 + 1, "first"));
            ASSERT_EQ(Status::Ok, addProject(pro, project * 10 + 2, "second", "memo"));
            sql(file(), "UPDATE PROJECT SET PROJECT_NAME = '" + c.name + "', PROJECT_TEXT = '" + c.memo +
                            "', PROJECT_NO = 2 WHERE PROJECT_NO = " + std::to_string(project * 10 + 2) +
                            "; UPDATE PROJECT SET PROJECT_NO = 1 WHERE PROJECT_NO = " + std::to_string(project * 10 + 1));
            const long id = std::stol(RawSql(file(), "PROJECT").scalar("SELECT RECORD_ID FROM PROJECT WHERE PROJECT_NO = 2"));
            ASSERT_EQ(Status::Ok, read(pro, id)) << errorText();
            ASSERT_EQ(2, pro.buf.PROJECT_NO);
            pro.buf.DATE_COMPLETED = 90000;
            c.edit(pro);
            ASSERT_EQ(Status::Ok, pro->put()) << errorText();
            EXPECT_EQ(c.nameAfter, stored(file(), "PROJECT_NAME", 2));
            EXPECT_EQ(c.memoAfter, stored(file(), "PROJECT_TEXT", 2));
            EXPECT_EQ("90000", stored(file(), "DATE_COMPLETED", 2));
            // Written again unchanged, the texts stay as they are stored now.
            ASSERT_EQ(Status::Ok, pro->put()) << errorText();
            EXPECT_EQ(c.nameAfter, stored(file(), "PROJECT_NAME", 2));
            EXPECT_EQ(c.memoAfter, stored(file(), "PROJECT_TEXT", 2));
            sql(file(), "DELETE FROM PROJECT");
        }
    }
}

// Read ahead in batches, each record keeps its own stored texts: project 6 holds as plain text
// exactly what project 5's name is read as, and must not take project 5's stored name.
TEST_F(StoredText, EachRecordOfABatchKeepsOnlyItsOwnTexts) {
    seed(10, "UPDATE PROJECT SET PROJECT_NAME = '" + kForeignName + "', PROJECT_TEXT = '" + kForeignMemo +
                 "' WHERE PROJECT_NO = 3; UPDATE PROJECT SET PROJECT_NAME = '" + kForeignName +
                 "' WHERE PROJECT_NO = 5; UPDATE PROJECT SET PROJECT_NAME = 'Oresund - ?' WHERE PROJECT_NO = 6; "
                 "UPDATE PROJECT SET PROJECT_TEXT = '" + kForeignMemo + "' WHERE PROJECT_NO = 8");
    ASSERT_EQ(Status::Ok, pro->set(PRO_PROJECT_KEY));
    int written = 0;
    Status s;
    while ((s = pro->next()) == Status::Ok) {
        const int n = static_cast<int>(pro.buf.PROJECT_NO);
        if (n == 3 || n == 6 || n == 8) {
            pro.buf.DATE_COMPLETED = 90000 + n;
            ASSERT_EQ(Status::Ok, pro->put()) << errorText();
            ++written;
        }
    }
    EXPECT_EQ(Status::NoRecord, s) << errorText();
    EXPECT_EQ(3, written);
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        const bool foreignName = n == 3 || n == 5;
        const bool foreignMemo = n == 3 || n == 8;
        EXPECT_EQ(foreignName ? kForeignName : n == 6 ? "Oresund - ?" : "P" + std::to_string(n),
                  stored(file(), "PROJECT_NAME", n));
        EXPECT_EQ(foreignMemo ? kForeignMemo : "memo", stored(file(), "PROJECT_TEXT", n));
    }
    EXPECT_EQ("90006", stored(file(), "DATE_COMPLETED", 6));
}

// A record added from the buffers is written as they hold it: the texts kept belong to the
// record read, which stays as it was.
TEST_F(StoredText, ARecordAddedFromTheBuffersIsWrittenAsTheyHoldIt) {
    seed(1, "UPDATE PROJECT SET PROJECT_NAME = '" + kForeignName + "' WHERE PROJECT_NO = 1");
    pro.buf.PROJECT_NO = 1;
    ASSERT_EQ(Status::Ok, pro->getByKey(PRO_PROJECT_KEY)) << errorText();
    pro.buf.PROJECT_NO = 2;
    ASSERT_EQ(Status::Ok, pro->add()) << errorText();
    ASSERT_EQ(Status::Ok, pro->put()) << errorText();
    EXPECT_EQ("Oresund - ?", stored(file(), "PROJECT_NAME", 2));
    EXPECT_EQ(kForeignName, stored(file(), "PROJECT_NAME", 1));
}

}  // namespace
}  // namespace zeb::test
