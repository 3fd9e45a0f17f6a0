// The record-file services on real database files in a temporary directory.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/core/decimal.h"
#include "support/station.h"
#include "support/temp_dir.h"

namespace zeb::test {
namespace {

// Each test starts with fresh PROJECT and LIBRARY files, created and opened shared in a temporary
// directory of its own. A test fills the record buffer of a station, calls an operation through
// the station's arrow, and then checks the returned Status together with what the operation left
// in the buffer. The same tests run on SQLite or on PostgreSQL, so checks that concern only one of
// them ask onPostgres() or use ZEB_SQLITE_ONLY. The tests reach the stations and the directory
// directly, and names() reads a whole sequence for those that compare its order.
class RecordFileTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_EQ(Status::Ok, pro->create());
        ASSERT_EQ(Status::Ok, pro->open(OpenMode::Shared));
        ASSERT_EQ(Status::Ok, lib->create());
        ASSERT_EQ(Status::Ok, lib->open(OpenMode::Shared));
    }
    std::string projectName() { return trimmed(text(pro.buf.PROJECT_NAME)); }
    // The names of a whole sequence read with `step` after `start`.
    template <class Start, class Step>
    std::vector<std::string> names(Start start, Step step, std::string (*name)(RecordFileTest&)) {
        std::vector<std::string> out;
        // EXPECT and not ASSERT, because a fatal gtest assertion can only be used in a function
        // that returns void.
        EXPECT_EQ(Status::Ok, start());
        // Declared outside the loop so that the status that ended it can still be checked.
        Status s;
        while ((s = step()) == Status::Ok) out.push_back(name(*this));
        // A sequence has to end with NoRecord; any other status means that the reading broke off,
        // and the list would be short for the wrong reason.
        EXPECT_EQ(Status::NoRecord, s);
        return out;
    }

    // The order of these members matters: the driver needs the directory's path and the stations
    // need the driver. Destruction runs the other way, so the stations go first and the directory
    // last.
    TempDir dir;
    TestDriver driver{dir.path()};
    ProjectStation pro{driver, ProjectLayout};
    LibraryStation lib{driver, LibraryLayout};
};

// A free function, because names() takes a plain function pointer that is given the fixture.
std::string proName(RecordFileTest& t) { return trimmed(text(t.pro.buf.PROJECT_NAME)); }

// The cases share one station and run in the order of the table, each from the state the one
// before left: missing, created, open, closed, open exclusively. A case moved or added in the
// middle changes what the later ones meet.
TEST(RecordFileOpen, StatusOfEachOpenAndCreateCase) {
    TempDir dir;
    TestDriver driver{dir.path()};
    ProjectStation pro{driver, ProjectLayout};
    struct Case {
        const char* what;
        std::function<Status()> op;
        Status expected;
    } cases[] = {
        {"open of a missing file", [&] { return pro->open(OpenMode::Shared); }, Status::FileNotFound},
        {"operation on a closed file", [&] { return pro->next(); }, Status::FileNotOpen},
        {"create", [&] { return pro->create(); }, Status::Ok},
        {"create over an existing file", [&] { return pro->create(); }, Status::InvalidRequest},
        {"open", [&] { return pro->open(OpenMode::Shared); }, Status::Ok},
        {"second open", [&] { return pro->open(OpenMode::Shared); }, Status::AlreadyOpen},
        {"close", [&] { return pro->close(); }, Status::Ok},
        {"exclusive open", [&] { return pro->open(OpenMode::Exclusive); }, Status::Ok},
        {"build keys while exclusive", [&] { return pro->buildKeys(); }, Status::Ok},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, c.op()) << c.what;
        // The status must be both returned and remembered, and the remembered file name must be
        // empty after a success.
        EXPECT_EQ(c.expected, lastStatus()) << c.what;
        EXPECT_EQ(c.expected == Status::Ok ? "" : "PROJECT", errorFile()) << c.what;
    }
    if (!onPostgres()) {
        EXPECT_TRUE(std::filesystem::exists(dir / "PROJECT.db"));
        EXPECT_TRUE(std::filesystem::exists(dir / "PROJECT.lck"));
    }
}

TEST(RecordFileOpen, NameLeavesTheLastStatusAlone) {
    TempDir dir;
    TestDriver driver{dir.path()};
    ProjectStation pro{driver, ProjectLayout};
    ASSERT_EQ(Status::FileNotFound, pro->open(OpenMode::Shared));
    // A copy taken before name() is called, so that a change of the error text would show in the
    // comparison below.
    const std::string text = errorText();
    EXPECT_EQ("PROJECT", pro->name());
    EXPECT_EQ(Status::FileNotFound, lastStatus());
    EXPECT_EQ(text, errorText());
    EXPECT_NE(std::string::npos, text.find(onPostgres() ? "PROJECT does not exist" : "PROJECT.db")) << text;
}

TEST_F(RecordFileTest, AddGetPutRemoveAndTheirStatuses) {
    ASSERT_EQ(Status::Ok, addProject(pro, 1, "Alpha", "first memo"));
    ASSERT_EQ(Status::Ok, addProject(pro, 2, "Beta"));
    // The refused add must leave nothing behind, which the count of 2 confirms.
    EXPECT_EQ(Status::DuplicateKey, addProject(pro, 1, "Again"));
    EXPECT_EQ(2, pro->records());

    // The buffer is emptied and only the key filled in, so the name and the memo checked below can
    // only come from the database.
    pro.clear();
    pro.buf.PROJECT_NO = 1;
    ASSERT_EQ(Status::Ok, pro->getByKey(PRO_PROJECT_KEY));
    EXPECT_EQ("Alpha", projectName());
    EXPECT_EQ("first memo", trimmed(text(pro.buf.PROJECT_TEXT)));

    setText(pro.buf.PROJECT_NAME, "Alpha renamed");
    pro.buf.DATE_OF_PROJECT = 80000;
    ASSERT_EQ(Status::Ok, pro->put());
    pro.buf.PROJECT_NO = 2;  // a put that would give record 1 the key of record 2
    EXPECT_EQ(Status::DuplicateKey, pro->put());

    // Reading record 1 again shows that the refused put changed nothing: it is still found under
    // 1, with the name and date of the put before.
    pro.clear();
    pro.buf.PROJECT_NO = 1;
    ASSERT_EQ(Status::Ok, pro->getByKey(PRO_PROJECT_KEY));
    EXPECT_EQ("Alpha renamed", projectName());
    EXPECT_EQ(80000, pro.buf.DATE_OF_PROJECT);

    ASSERT_EQ(Status::Ok, pro->remove());
    EXPECT_EQ("", pro->position());
    // With no current record the request itself is invalid, which is told apart from the
    // RecordNotFound of a lookup that finds nothing.
    EXPECT_EQ(Status::InvalidRequest, pro->remove());
    EXPECT_EQ(Status::RecordNotFound, pro->getByKey(PRO_PROJECT_KEY));
    EXPECT_EQ(1, pro->records());
}

TEST_F(RecordFileTest, SequencesFollowTheKeyInBothDirections) {
    // Added as 3, 1, 2 so that the order of the key differs from the order of adding, and a
    // sequence that follows the wrong one is noticed.
    for (double n : {3.0, 1.0, 2.0}) ASSERT_EQ(Status::Ok, addProject(pro, n, "P" + std::to_string(int(n))));
    auto forward = names([&] { return pro->set(PRO_PROJECT_KEY); }, [&] { return pro->next(); }, proName);
    EXPECT_EQ((std::vector<std::string>{"P1", "P2", "P3"}), forward);
    // set() does not fix a direction: previous() straight after it starts at the last record, as
    // next() starts at the first.
    auto backward = names([&] { return pro->set(PRO_PROJECT_KEY); }, [&] { return pro->previous(); }, proName);
    EXPECT_EQ((std::vector<std::string>{"P3", "P2", "P1"}), backward);
    // Here -1 stands in place of a key, and the records come in the order they were added: P3, P1,
    // P2.
    auto byId = names([&] { return pro->set(-1); }, [&] { return pro->next(); }, proName);
    EXPECT_EQ((std::vector<std::string>{"P3", "P1", "P2"}), byId);

    // setAt: from the first record not below the buffer's key, and back from the last not above.
    pro.buf.PROJECT_NO = 1.5;
    // No record has the key 1.5, so next() starts at the first one above it, P2.
    auto fromKey = names([&] { return pro->setAt(PRO_PROJECT_KEY); }, [&] { return pro->next(); }, proName);
    EXPECT_EQ((std::vector<std::string>{"P2", "P3"}), fromKey);
    // The sequence just read has overwritten the buffer, so the key must be set again. A record
    // equal to it is included: previous() gives P2 itself and then P1.
    pro.buf.PROJECT_NO = 2;
    auto downFromKey = names([&] { return pro->setAt(PRO_PROJECT_KEY); }, [&] { return pro->previous(); }, proName);
    EXPECT_EQ((std::vector<std::string>{"P2", "P1"}), downFromKey);

    // Changing direction continues from the current record.
    ASSERT_EQ(Status::Ok, pro->set(PRO_PROJECT_KEY));
    ASSERT_EQ(Status::Ok, pro->next());
    ASSERT_EQ(Status::Ok, pro->next());
    // The two reads before stand on P2, so this one must give P1 and not P2 a second time.
    ASSERT_EQ(Status::Ok, pro->previous());
    EXPECT_EQ("P1", projectName());
}

TEST_F(RecordFileTest, HighestValueFindsTheLastRecordOfTheKey) {
    for (double n : {7.0, 42.0, 9.0}) ASSERT_EQ(Status::Ok, addProject(pro, n, "P"));
    pro.clear();
    // Fills the key field with its highest value, so setAt() starts beyond every record and
    // previous() reaches the largest key, 42, which was neither the first nor the last added.
    clearField(fieldRef(ProjectLayout, pro->buffers().record, ProjectField::PROJECT_NO), true);
    ASSERT_EQ(Status::Ok, pro->setAt(PRO_PROJECT_KEY));
    ASSERT_EQ(Status::Ok, pro->previous());
    EXPECT_EQ(42.0, pro.buf.PROJECT_NO);
}

TEST_F(RecordFileTest, EqualKeysKeepTheOrderOfAdding) {
    // The records get the numbers 1 to 5 in this order, so the A's are 2 and 4 and the B's are 1,
    // 3 and 5. Within one key value the sequence must keep these numbers rising.
    for (const char* t : {"B", "A", "B", "A", "B"}) ASSERT_EQ(Status::Ok, addLibrary(lib, t, "STRING"));
    std::vector<std::pair<std::string, std::string>> seen;
    ASSERT_EQ(Status::Ok, lib->set(LIB_LIB_KEY));
    while (lib->next() == Status::Ok) seen.emplace_back(trimmed(text(lib.buf.FIELD_TYPE_DEF)), lib->position());
    ASSERT_EQ(5u, seen.size());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"A", "2"}, {"A", "4"}, {"B", "1"}, {"B", "3"}, {"B", "5"}};
    EXPECT_EQ(expected, seen);
    // Both keys list duplicates; the lookup key orders by data type.
    ASSERT_EQ(Status::Ok, addLibrary(lib, "C", "BYTE"));
    ASSERT_EQ(Status::Ok, lib->set(LIB_LOOKUP_KEY));
    ASSERT_EQ(Status::Ok, lib->next());
    // BYTE sorts before STRING, so C comes first here, although it would come last by the other
    // key.
    EXPECT_EQ("C", trimmed(text(lib.buf.FIELD_TYPE_DEF)));
}

TEST_F(RecordFileTest, KeyStringsCompareWithoutTrailingBlanks) {
    ASSERT_EQ(Status::Ok, addLibrary(lib, "Name", "STRING"));
    ASSERT_EQ(Status::Ok, addLibrary(lib, "Name2", "STRING"));
    lib.clear();
    setText(lib.buf.FIELD_TYPE_DEF, "Name");
    ASSERT_EQ(Status::Ok, lib->getByKey(LIB_LIB_KEY));
    EXPECT_EQ("Name", trimmed(text(lib.buf.FIELD_TYPE_DEF)));
    lib.clear();
    // Name1 lies between the two stored names, so the sequence must pass over Name and start at
    // Name2.
    setText(lib.buf.FIELD_TYPE_DEF, "Name1");
    ASSERT_EQ(Status::Ok, lib->setAt(LIB_LIB_KEY));
    ASSERT_EQ(Status::Ok, lib->next());
    EXPECT_EQ("Name2", trimmed(text(lib.buf.FIELD_TYPE_DEF)));
}

TEST_F(RecordFileTest, PositionAndResetReadThatRecordAgain) {
    for (double n : {1.0, 2.0, 3.0}) ASSERT_EQ(Status::Ok, addProject(pro, n, "P" + std::to_string(int(n))));
    ASSERT_EQ(Status::Ok, pro->set(PRO_PROJECT_KEY));
    ASSERT_EQ(Status::Ok, pro->next());
    ASSERT_EQ(Status::Ok, pro->next());
    const std::string saved = pro->position(PRO_PROJECT_KEY);
    ASSERT_NE("", saved);
    // Moves on to P3, so that the reset has to go back and cannot pass by standing still.
    ASSERT_EQ(Status::Ok, pro->next());
    // The next read after a reset gives the saved record itself, P2, not the one after it.
    ASSERT_EQ(Status::Ok, pro->reset(PRO_PROJECT_KEY, saved));
    ASSERT_EQ(Status::Ok, pro->next());
    EXPECT_EQ("P2", projectName());
    ASSERT_EQ(Status::Ok, pro->next());
    EXPECT_EQ("P3", projectName());

    // The status of a failed read survives asking for the position.
    EXPECT_EQ(Status::NoRecord, pro->next());
    pro->position();
    EXPECT_EQ(Status::NoRecord, lastStatus());

    // A position whose record is gone reads nothing and leaves no current record.
    ASSERT_EQ(Status::Ok, pro->reset(PRO_PROJECT_KEY, saved));
    ASSERT_EQ(Status::Ok, pro->next());
    ASSERT_EQ(Status::Ok, pro->remove());
    // The reset still succeeds, since the position is well formed; that the record is gone shows
    // only at the next read, which does not slip on to P3. Text that is no position is refused by
    // reset itself.
    ASSERT_EQ(Status::Ok, pro->reset(PRO_PROJECT_KEY, saved));
    EXPECT_EQ(Status::NoRecord, pro->next());
    EXPECT_EQ("", pro->position());
    EXPECT_EQ(Status::InvalidRequest, pro->reset(PRO_PROJECT_KEY, "not a position"));
}

TEST_F(RecordFileTest, RemovingDuringASequenceContinuesWithTheNextRecord) {
    for (double n : {1.0, 2.0, 3.0, 4.0}) ASSERT_EQ(Status::Ok, addProject(pro, n, "P" + std::to_string(int(n))));
    ASSERT_EQ(Status::Ok, pro->set(PRO_PROJECT_KEY));
    std::vector<std::string> kept;
    while (pro->next() == Status::Ok) {
        // The sequence must keep its place though its current record is gone: after P2 is removed
        // the next read gives P3, neither skipping it nor ending.
        if (int(pro.buf.PROJECT_NO) % 2 == 0) ASSERT_EQ(Status::Ok, pro->remove());
        else kept.push_back(projectName());
    }
    EXPECT_EQ((std::vector<std::string>{"P1", "P3"}), kept);
    EXPECT_EQ(2, pro->records());
}

TEST_F(RecordFileTest, RecordIdsAreNeverReused) {
    ASSERT_EQ(Status::Ok, addProject(pro, 1, "A"));
    ASSERT_EQ(Status::Ok, addProject(pro, 2, "B"));
    const std::string second = pro->position();
    // B is the newest record, which is the case that matters: a plain SQLite rowid is one above
    // the largest present, so C would get B's number again. A saved position of B would then lead
    // to C.
    ASSERT_EQ(Status::Ok, pro->remove());
    ASSERT_EQ(Status::Ok, addProject(pro, 3, "C"));
    EXPECT_NE(second, pro->position());
    ASSERT_EQ(Status::Ok, pro->getByRecordNumber(std::stol(pro->position())));
    EXPECT_EQ("C", projectName());
    EXPECT_EQ(Status::RecordNotFound, pro->getByRecordNumber(std::stol(second)));
}

TEST_F(RecordFileTest, DuplicateLooksAtOtherRecordsOnly) {
    ASSERT_EQ(Status::Ok, addProject(pro, 1, "A"));
    EXPECT_FALSE(pro->duplicate(PRO_PROJECT_KEY));  // the current record itself does not count
    ASSERT_EQ(Status::Ok, addProject(pro, 2, "B"));
    // B is still the current record and only its buffer now holds the key of A, so the match is
    // with another record.
    pro.buf.PROJECT_NO = 1;
    EXPECT_TRUE(pro->duplicate(PRO_PROJECT_KEY));
    pro.buf.PROJECT_NO = 5;
    EXPECT_FALSE(pro->duplicate(PRO_PROJECT_KEY));
    EXPECT_EQ(Status::Ok, lastStatus());
}

TEST_F(RecordFileTest, TransactionsCommitOrRollBackAsAWhole) {
    ASSERT_EQ(Status::Ok, addProject(pro, 1, "Kept"));
    ASSERT_EQ(Status::Ok, pro->beginTransaction(1));
    // Transactions do not nest, and the refused second begin leaves the first one running.
    EXPECT_EQ(Status::InvalidRequest, pro->beginTransaction(1));
    ASSERT_EQ(Status::Ok, addProject(pro, 2, "Dropped"));
    ASSERT_EQ(Status::Ok, pro->set(PRO_PROJECT_KEY));
    // The first record by key is number 1, so it is Kept that gets removed: one added and one
    // removed leaves a count of 1.
    ASSERT_EQ(Status::Ok, pro->next());
    ASSERT_EQ(Status::Ok, pro->remove());
    EXPECT_EQ(1, pro->records());  // the transaction sees its own writes
    ASSERT_EQ(Status::Ok, pro->rollback());
    EXPECT_EQ(1, pro->records());
    pro.buf.PROJECT_NO = 1;
    // The count is 1 both before and after the rollback, so only this lookup shows that Kept came
    // back and Dropped went.
    EXPECT_EQ(Status::Ok, pro->getByKey(PRO_PROJECT_KEY));

    ASSERT_EQ(Status::Ok, pro->beginTransaction(1));
    ASSERT_EQ(Status::Ok, addProject(pro, 2, "Two"));
    ASSERT_EQ(Status::Ok, addProject(pro, 3, "Three"));
    ASSERT_EQ(Status::Ok, pro->commit());
    EXPECT_EQ(3, pro->records());
    EXPECT_EQ(Status::InvalidRequest, pro->commit());
    EXPECT_EQ(Status::InvalidRequest, pro->rollback());
}

TEST_F(RecordFileTest, ReadAfterResetSeesAnotherStationsChange) {
    for (int n = 1; n <= 40; ++n) ASSERT_EQ(Status::Ok, addProject(pro, n, "Old"));
    // A second station with its own buffer and its own place in the file, working on the same
    // data.
    ProjectStation other{driver, ProjectLayout};
    ASSERT_EQ(Status::Ok, other->open(OpenMode::Shared));
    ASSERT_EQ(Status::Ok, pro->set(PRO_PROJECT_KEY));
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Status::Ok, pro->next());  // reads ahead past record 4
    const std::string third = pro->position();

    other.buf.PROJECT_NO = 4;
    ASSERT_EQ(Status::Ok, other->getByKey(PRO_PROJECT_KEY));
    setText(other.buf.PROJECT_NAME, "New");
    ASSERT_EQ(Status::Ok, other->put());

    // The reset must discard what was read ahead; otherwise record 4 would still come with the
    // name Old. The first read after it gives record 3 again, the second gives record 4.
    ASSERT_EQ(Status::Ok, pro->reset(PRO_PROJECT_KEY, third));
    ASSERT_EQ(Status::Ok, pro->next());
    ASSERT_EQ(Status::Ok, pro->next());
    EXPECT_EQ(4, pro.buf.PROJECT_NO);
    EXPECT_EQ("New", projectName());
}

TEST_F(RecordFileTest, NoReadStaysOpenBetweenCalls) {
    ZEB_SQLITE_ONLY("the checkpoint of the write-ahead log");
    for (int n = 1; n <= 300; ++n) ASSERT_EQ(Status::Ok, addProject(pro, n, "P"));
    ASSERT_EQ(Status::Ok, pro->set(PRO_PROJECT_KEY));
    // Stops after 20 of 300 records, in the middle of the sequence, where a statement left open
    // would still hold its snapshot.
    for (int i = 0; i < 20; ++i) ASSERT_EQ(Status::Ok, pro->next());
    // A reader pinning a snapshot would keep a full checkpoint from emptying the log.
    RawDb raw{dir / "PROJECT.db"};
    // Puts at least one change into the log; the number 1000 collides with none of 1 to 300.
    ASSERT_EQ(SQLITE_OK, raw.exec("INSERT INTO PROJECT (PROJECT_NO) VALUES (1000)"));
    int logFrames = -1, checkpointed = -1;
    // The truncating checkpoint has to wait for readers and reports busy when one stays. On
    // success the log is cut to nothing and its frame count is 0; the starting value of -1 shows
    // that the count was really written.
    ASSERT_EQ(SQLITE_OK, sqlite3_wal_checkpoint_v2(raw.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames,
                                                   &checkpointed));
    EXPECT_EQ(0, logFrames);
}

TEST_F(RecordFileTest, DataIsReadableWithTheDatabasesOwnShell) {
    ASSERT_EQ(Status::Ok, addProject(pro, 1, "Payroll"));
    ASSERT_EQ(Status::Ok, addProject(pro, 2, "Stock \x80 control"));  // code page 437 C cedilla
    if (onPostgres()) {
        const std::string out = commandOutput("psql '" + std::string(std::getenv("ZEB_TEST_PG")) + "' -Atc " +
                                              "'select PROJECT_NO, PROJECT_NAME from " + testSchema(dir.path()) +
                                              ".PROJECT order by PROJECT_NO'");
        EXPECT_EQ("1|Payroll\n2|Stock \u00c7 control\n", out);
        return;
    }
    const std::string out = commandOutput("sqlite3 '" + (dir / "PROJECT.db").string() +
                                          "' 'select PROJECT_NO, PROJECT_NAME from PROJECT order by PROJECT_NO'");
    // The SQLite shell prints the number as a real, 1.0, where psql prints 1. Byte 0x80 must come
    // out as the Unicode letter, so that other tools can read the text.
    EXPECT_EQ("1.0|Payroll\n2.0|Stock \u00c7 control\n", out);
}

TEST_F(RecordFileTest, EveryCodePage437ByteSurvivesTheDatabase) {
    std::string all;
    // The counter is an int because a char could never reach 256. The zero byte is among the
    // values, so the text is handled by length and not as a C string.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    // A name holds 60 bytes, so the 256 values travel in five records; the memo takes all.
    for (int part = 0; part < 5; ++part) {
        pro.clear();
        pro.buf.PROJECT_NO = part;
        // Record 4 starts at byte 240 and substr gives only the 16 bytes that are left.
        setText(pro.buf.PROJECT_NAME, std::string_view(all).substr(static_cast<std::size_t>(part) * 60, 60));
        setText(pro.buf.PROJECT_TEXT, all);
        ASSERT_EQ(Status::Ok, pro->add());
    }
    RawSql raw{dir.path(), "PROJECT"};
    // Record 2 holds the bytes 120 to 179, and SQL counts characters from 1, so characters 9 and
    // 10 are the bytes 128 and 129.
    EXPECT_EQ("\u00c7\u00fc", raw.scalar("SELECT substr(PROJECT_NAME, 9, 2) FROM PROJECT WHERE PROJECT_NO = 2"));
    ASSERT_EQ(Status::Ok, pro->set(PRO_PROJECT_KEY));
    std::string names;
    while (pro->next() == Status::Ok) {
        const std::string_view name = text(pro.buf.PROJECT_NAME);
        // Takes no more than is still missing: after four names 240 bytes are there, so the last
        // gives 16 and its padding is left out.
        names += name.substr(0, std::min<std::size_t>(60, 256 - names.size()));
        EXPECT_EQ(all, text(pro.buf.PROJECT_TEXT).substr(0, 256));
    }
    EXPECT_EQ(all, names);
}

TEST_F(RecordFileTest, PackedDecimalRoundTripsAtItsLimits) {
    // Three packed bytes hold five digits and a sign, so 99999 hundredths, or 999.99, is the
    // largest value either way.
    for (std::int64_t hundredths : {99999, -99999, 0, 1, -1, 1250}) {
        lib.clear();
        setText(lib.buf.FIELD_TYPE_DEF, std::to_string(hundredths));
        ASSERT_TRUE(storeDecimalHundredths(lib.buf.LENGTH, 3, hundredths));
        ASSERT_EQ(Status::Ok, lib->add());
        // Cleared so that the value compared below is the one read back, not the one just stored
        // in the buffer.
        lib.clear();
        setText(lib.buf.FIELD_TYPE_DEF, std::to_string(hundredths));
        ASSERT_EQ(Status::Ok, lib->getByKey(LIB_LIB_KEY));
        EXPECT_EQ(hundredths, loadDecimalHundredths(lib.buf.LENGTH, 3)) << hundredths;
    }
    RawSql raw{dir.path(), "LIBRARY"};
    EXPECT_EQ("-999.99", raw.scalar("SELECT LENGTH FROM LIBRARY WHERE FIELD_TYPE_DEF = '-99999'"));
    std::byte before[3];
    std::memcpy(before, lib.buf.LENGTH, 3);
    // 100000 needs a sixth digit. The store must refuse it and leave the bytes of the field as
    // they were, not cut the number short.
    EXPECT_FALSE(storeDecimalHundredths(lib.buf.LENGTH, 3, 100000));
    EXPECT_EQ(0, std::memcmp(before, lib.buf.LENGTH, 3));

    // (A value another tool stored past the field's digits: foreign_values_test.cpp.)
    // Bytes that are no packed number are refused on writing.
    std::memset(lib.buf.LENGTH, 0xFF, 3);
    EXPECT_EQ(Status::InvalidRequest, lib->add());
}

}  // namespace
}  // namespace zeb::test
