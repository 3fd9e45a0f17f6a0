// The copy of the five files from one driver to another, on SQLite directories: every byte and
// every order kept, a destination with records left alone unless replacing is asked for, and
// a failure at any point (an add, a commit, the undo of a commit) never leaving a half copy.
#include <gtest/gtest.h>

#include <map>

#include "commands/dictionary_copy.h"
#include "support/copy_files.h"
#include "support/directory_names.h"
#include "support/forwarding_file.h"
#include "support/test_storage.h"

namespace zeb::test {
namespace {

namespace fs = std::filesystem;
using commands::CopiedFile;
using commands::copyDictionary;
using commands::CopyOptions;
using Result = commands::CopyOutcome::Result;

// A driver whose files fail chosen calls: the n-th add, commit or transaction start of a file.
struct Fault {
    enum Call { Add, Commit, Begin };
    std::string file;
    Call call;
    int nth;
};

class FaultyDriver final : public RecordDriver {
public:
    FaultyDriver(RecordDriver& real, std::vector<Fault> faults) : real_(real), faults_(std::move(faults)) {}
    std::unique_ptr<RecordFile> bind(const RecordLayout& layout, RecordBuffers buffers) override {
        return std::make_unique<FaultyFile>(real_.bind(layout, buffers), *this);
    }

private:
    struct Owner {
        std::unique_ptr<RecordFile> real;
    };
    class FaultyFile final : private Owner, public ForwardingFile {
    public:
        FaultyFile(std::unique_ptr<RecordFile> real, FaultyDriver& driver)
            : Owner{std::move(real)}, ForwardingFile(*Owner::real), driver_(driver) {}
        Status add() override { return driver_.fails(name(), Fault::Add) ? broken() : ForwardingFile::add(); }
        Status addCopyOf(const RecordFile& source) override {
            return driver_.fails(name(), Fault::Add) ? broken() : ForwardingFile::addCopyOf(source);
        }
        Status commit() override { return driver_.fails(name(), Fault::Commit) ? broken() : ForwardingFile::commit(); }
        Status beginTransaction(int seconds) override {
            return driver_.fails(name(), Fault::Begin) ? broken() : ForwardingFile::beginTransaction(seconds);
        }

    private:
        Status broken() { return setStatus(Status::IoError, name(), "the disk is full"); }
        FaultyDriver& driver_;
    };

    bool fails(const std::string& file, Fault::Call call) {
        const int n = ++calls_[{file, call}];
        for (const Fault& f : faults_)
            if (f.file == file && f.call == call && f.nth == n) return true;
        return false;
    }

    RecordDriver& real_;
    std::vector<Fault> faults_;
    std::map<std::pair<std::string, Fault::Call>, int> calls_;
};

class CopyEngine : public CopyFiles {
protected:
    void SetUp() override {
        CopyFiles::SetUp();
        seedEveryKindOfValue();
    }
    // Projects of a dictionary that is not the source's, in a destination.
    void seedOther(RecordDriver& where) {
        ProjectStation s(where, ProjectLayout);
        ASSERT_EQ(s->create(), Status::Ok);
        ASSERT_EQ(s->open(OpenMode::Shared), Status::Ok);
        ASSERT_EQ(addProject(s, 1, "Kept unless replaced", "its memo"), Status::Ok);
        ASSERT_EQ(addProject(s, 99, "Only here"), Status::Ok);
    }

    TempDir other;
    SqliteDriver otherDriver{other.path()};
};

TEST_F(CopyEngine, ARoundTripKeepsEveryByteAndEveryOrder) {
    const std::vector<FileBytes> source = everyOrderOf(driver);
    ASSERT_EQ(source[0].size(), 5u);  // PROJECT in record-id order
    TempDir back;
    SqliteDriver backDriver(back.path());

    const auto there = copyDictionary(driver, otherDriver);
    ASSERT_EQ(there.result, Result::Copied) << there.error;
    const auto home = copyDictionary(otherDriver, backDriver);
    ASSERT_EQ(home.result, Result::Copied) << home.error;

    EXPECT_TRUE(everyOrderOf(otherDriver) == source);
    EXPECT_TRUE(everyOrderOf(backDriver) == source);
    EXPECT_TRUE(everyOrderOf(driver) == source);  // the source as it was
    const std::vector<std::pair<std::string, long>> counts = {
        {"PROJECT", 5}, {"STRUCTURE", 4}, {"ELEMENTS", 8}, {"KEYS_INDX", 4}, {"LIBRARY", 4}};
    std::vector<std::pair<std::string, long>> told;
    for (const CopiedFile& f : home.files) told.emplace_back(f.name, f.records);
    EXPECT_EQ(told, counts);
}

// Texts another tool stored that the buffers cannot hold exactly reach the destination as stored.
TEST_F(CopyEngine, TextsAnotherToolStoredAreCopiedAsStored) {
    const std::string name = "\xC3\x98resund \xE2\x80\x93 \xE2\x82\xAC";  // Øresund – €
    const std::string memo = "\xC3\x86r\xC3\xB8 \xE2\x98\xBA";             // Ærø ☺
    ASSERT_TRUE(RawSql(dir.path(), "PROJECT").exec("UPDATE PROJECT SET PROJECT_NAME = '" + name + "', PROJECT_TEXT = '" + memo +
                                                   "' WHERE PROJECT_NO = 1"));
    const auto there = copyDictionary(driver, otherDriver);
    ASSERT_EQ(there.result, Result::Copied) << there.error;
    RawSql copied(other.path(), "PROJECT");
    EXPECT_EQ(name, copied.scalar("SELECT PROJECT_NAME FROM PROJECT WHERE PROJECT_NO = 1"));
    EXPECT_EQ(memo, copied.scalar("SELECT PROJECT_TEXT FROM PROJECT WHERE PROJECT_NO = 1"));
}

// A destination with records is refused and left as it is; asked to replace them, the copy
// leaves it exactly as the source.
TEST_F(CopyEngine, RecordsInTheDestinationAreReplacedOnlyWhenAsked) {
    seedOther(otherDriver);
    const std::vector<FileBytes> before = everyOrderOf(otherDriver);

    const auto refused = copyDictionary(driver, otherDriver);
    EXPECT_EQ(refused.result, Result::NotEmpty);
    EXPECT_EQ(refused.error, "the destination already holds records (PROJECT 2)");
    EXPECT_TRUE(everyOrderOf(otherDriver) == before);

    CopyOptions replace;
    replace.replace = true;
    const auto replaced = copyDictionary(driver, otherDriver, replace);
    ASSERT_EQ(replaced.result, Result::Copied) << replaced.error;
    EXPECT_TRUE(everyOrderOf(otherDriver) == everyOrderOf(driver));
}

// Whatever fails, the destination ends as it was, the old records of a replace included: a
// commit that fails after others succeeded is undone on those. Only when the undo fails too is
// the destination left changed, and the user is told which files.
TEST_F(CopyEngine, AFailureAnywhereLeavesTheDestinationAsItWas) {
    struct Case {
        const char* what;
        std::vector<Fault> faults;
        Result result;
        std::string error;
    };
    const Case cases[] = {
        {"an add in the last file", {{"LIBRARY", Fault::Add, 2}}, Result::Failed,
         "LIBRARY of the destination: record 2 cannot be added: Input/output error (the disk is full)"},
        {"a transaction that cannot start", {{"ELEMENTS", Fault::Begin, 1}}, Result::Failed,
         "ELEMENTS of the destination: cannot be written in a transaction: Input/output error (the disk is full)"},
        {"the fourth commit", {{"KEYS_INDX", Fault::Commit, 1}}, Result::Failed,
         "KEYS_INDX of the destination: the commit failed: Input/output error (the disk is full)"},
        {"the last commit, and the undo of the first", {{"LIBRARY", Fault::Commit, 1}, {"PROJECT", Fault::Begin, 2}},
         Result::Inconsistent,
         "LIBRARY of the destination: the commit failed: Input/output error (the disk is full); PROJECT already "
         "committed and could not be restored"},
    };
    for (const bool replace : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (replace ? ", replacing" : ""));
            TempDir target;
            SqliteDriver real(target.path());
            if (replace) seedOther(real);
            const std::vector<FileBytes> before = everyOrderOf(real);
            FaultyDriver faulty(real, c.faults);
            CopyOptions options;
            options.replace = replace;

            const auto outcome = copyDictionary(driver, faulty, options);
            EXPECT_EQ(outcome.result, c.result);
            EXPECT_EQ(outcome.error, c.error);
            if (c.result == Result::Failed) EXPECT_TRUE(everyOrderOf(real) == before);
            else EXPECT_FALSE(everyOrderOf(real) == before);
        }
    }
}

// A directory that never used a file copies it as an empty one and does not gain it; a file that
// cannot be had exclusively (a station uses it, or the destination is the source) stops the
// copy before anything is made in the destination.
TEST_F(CopyEngine, MissingSourceFilesCopyAsEmptyAndBusyOnesStopTheCopy) {
    TempDir fresh;
    SqliteDriver freshDriver(fresh.path());
    {
        ProjectStation s(freshDriver, ProjectLayout);
        ASSERT_EQ(s->create(), Status::Ok);
        ASSERT_EQ(s->open(OpenMode::Shared), Status::Ok);
        ASSERT_EQ(addProject(s, 1, "Alone"), Status::Ok);
    }
    const std::vector<std::string> made = namesIn(fresh.path());
    const auto outcome = copyDictionary(freshDriver, otherDriver);
    ASSERT_EQ(outcome.result, Result::Copied) << outcome.error;
    EXPECT_EQ(namesIn(fresh.path()), made);
    EXPECT_EQ(recordsOf(otherDriver, ProjectLayout).size(), 1u);
    for (const CopiedFile& f : outcome.files) EXPECT_EQ(f.records, f.name == "PROJECT" ? 1 : 0) << f.name;

    TempDir untouched;
    SqliteDriver untouchedDriver(untouched.path());
    auto inUse = openStation<StructureStation>(StructureLayout);
    const auto busy = copyDictionary(driver, untouchedDriver);
    EXPECT_EQ(busy.result, Result::FileError);
    EXPECT_EQ(busy.error, "STRUCTURE of the source: cannot be opened: Access denied (the file is in use by another "
                          "station)");
    EXPECT_TRUE(fs::is_empty(untouched.path()));
    inUse.reset();

    const auto onItself = copyDictionary(driver, driver);
    EXPECT_EQ(onItself.result, Result::FileError);
    EXPECT_EQ(onItself.error, "PROJECT of the destination: cannot be opened: Access denied (the file is in use by "
                              "another station)");
}

// A source that has none of the five files (the wrong directory, a misspelt schema) is no
// dictionary: copying it would empty the destination, so nothing is replaced, with or without
// --replace.
TEST_F(CopyEngine, ASourceWithoutTheFilesIsRefusedAndReplacesNothing) {
    seedOther(otherDriver);
    const std::vector<FileBytes> before = everyOrderOf(otherDriver);
    TempDir empty;
    SqliteDriver emptyDriver(empty.path());
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace);
        CopyOptions options;
        options.replace = replace;
        const auto outcome = copyDictionary(emptyDriver, otherDriver, options);
        EXPECT_EQ(outcome.result, Result::NoDictionary);
        EXPECT_EQ(outcome.error, "the source holds none of the dictionary's files (PROJECT, STRUCTURE, ELEMENTS, "
                                 "KEYS_INDX, LIBRARY); nothing was copied");
        EXPECT_TRUE(everyOrderOf(otherDriver) == before);
        EXPECT_TRUE(fs::is_empty(empty.path()));
    }
}

}  // namespace
}  // namespace zeb::test
