// What a work-list commit writes, as another connection to the STRUCTURE file sees it: nothing
// while another station keeps the file's write transaction, nothing when an add is refused (and
// everything once the entry is corrected), no row for an unchanged list, and exactly one delete
// and one add for one changed child.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "structure_family.h"
#include "support/temp_dir.h"

namespace zeb::test {
namespace {

constexpr int kPerProject = 12;
constexpr int kPatienceMs = 60000;

// A table case: edits made on the list of the seeded file.
struct EditCase {
    const char* name;
    std::function<std::vector<Edit>(const std::vector<Structure>&)> edits;
};
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

const auto caseName = [](const auto& info) { return std::string(info.param.name); };

class CommitOutcomes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(writeStructures(dir.path(), seed));
        before = readFileState(database());
    }
    std::filesystem::path database() const { return dir / "STRUCTURE.db"; }
    // One edit of each kind.
    std::vector<Edit> someEdits() const {
        return {changed(seed, 1, [](Structure& s) { s.description = "changed"; }), removed(2), added("Brand new"),
                changed(seed, 3, [](Structure& s) { s.name = "Renamed"; })};
    }

    TempDir dir;
    SqliteDriver driver{dir.path()};
    const std::vector<Structure> seed = seedStructures(kPerProject);
    FileState before;
};

// ---- another station keeps the write transaction ---------------------------------------------

// How the other station ends its transaction, and whether the row it wrote stays.
struct OtherEnding {
    const char* name;  // the statement
    bool rowStays;
};
void PrintTo(const OtherEnding& c, std::ostream* os) { *os << c.name; }

class TransactionHeldElsewhere : public CommitOutcomes, public ::testing::WithParamInterface<OtherEnding> {};

TEST_P(TransactionHeldElsewhere, RefusesTheCommitUntilTheOtherStationEnds) {
    const Structure elsewhere{3, "Saved elsewhere", "by the other station", "", 0, ""};
    Child other([&](Child& c) {
        RawDb raw{database()};
        if (raw.exec("BEGIN IMMEDIATE") != SQLITE_OK) return 1;
        if (raw.exec(insertSql(elsewhere)) != SQLITE_OK) return 2;
        c.tellParent();
        if (!c.heardFromParent(kPatienceMs)) return 3;
        if (raw.exec(GetParam().name) != SQLITE_OK) return 4;
        c.tellParent();
        c.heardFromParent(kPatienceMs);
        return 0;
    });
    ASSERT_TRUE(other.started());
    ASSERT_TRUE(other.heardFromChild(kPatienceMs)) << "the other station did not start its transaction";

    StructureWorkList work(driver);
    ASSERT_EQ(Status::Ok, work.load());
    ASSERT_EQ(Status::Ok, work.apply(someEdits()));
    const auto listed = work.entries();

    // The other station holds its transaction until told, well past the commit's 2 seconds.
    const CommitOutcome refused = work.commit(2);
    EXPECT_EQ(CommitOutcome::Result::TransactionBusy, refused.result);
    EXPECT_EQ(48, code(refused.status));
    EXPECT_FALSE(refused.errorText.empty());
    EXPECT_EQ(before, readFileState(database())) << "nothing may be written";
    EXPECT_EQ(listed, work.entries()) << "the list is kept for another try";

    other.tellChild();
    ASSERT_TRUE(other.heardFromChild(kPatienceMs)) << "the other station did not end its transaction";
    const CommitOutcome written = work.commit(2);
    EXPECT_EQ(CommitOutcome::Result::Written, written.result) << written.errorText;
    std::vector<Structure> expected = seed;
    if (GetParam().rowStays) expected.push_back(elsewhere);
    EXPECT_EQ(afterEdits(expected, someEdits()), contents(readFileState(database())));

    other.tellChild();
    EXPECT_EQ(0, other.wait());
}

INSTANTIATE_TEST_SUITE_P(Ending, TransactionHeldElsewhere,
                         ::testing::Values(OtherEnding{"COMMIT", true}, OtherEnding{"ROLLBACK", false}),
                         caseName);

// ---- an add the file refuses ------------------------------------------------------------------

// Cases: edits that give two entries of the list one name, the last edit's.
class RefusedAdd : public CommitOutcomes, public ::testing::WithParamInterface<EditCase> {};

TEST_P(RefusedAdd, RollsEverythingBackAndACorrectedListCommitsEveryChange) {
    std::vector<Edit> edits = someEdits();
    const std::vector<Edit> clash = GetParam().edits(seed);
    edits.insert(edits.end(), clash.begin(), clash.end());
    const std::string clashingName = clash.back().value.name;

    StructureWorkList work(driver);
    ASSERT_EQ(Status::Ok, work.load());
    ASSERT_EQ(Status::Ok, work.apply(edits));
    const auto listed = work.entries();

    const CommitOutcome refused = work.commit();
    ASSERT_EQ(CommitOutcome::Result::WriteFailed, refused.result);
    EXPECT_EQ(Status::DuplicateKey, refused.status);
    EXPECT_FALSE(refused.errorText.empty());
    EXPECT_EQ(before, readFileState(database())) << "rows, ids and the id sequence as before the commit";
    EXPECT_EQ(listed, work.entries()) << "the list is kept for the correction";
    // The entry the file refused is one of the two with that name; the user renames it.
    ASSERT_GE(refused.entry, work.list().firstChild());
    ASSERT_LE(refused.entry, listed.size());
    const Structure refusedChild = listed[refused.entry - 1].second;
    ASSERT_EQ(clashingName, refusedChild.name);
    EXPECT_EQ(2, std::count_if(listed.begin(), listed.end(), [&](const auto& e) { return e.second.name == clashingName; }));

    ASSERT_EQ(Status::Ok, work.rename(refused.entry, "Clash resolved"));
    const CommitOutcome written = work.commit();
    ASSERT_EQ(CommitOutcome::Result::Written, written.result) << written.errorText;
    std::vector<Structure> expected = afterEdits(seed, edits);
    const auto corrected = std::find(expected.begin(), expected.end(), refusedChild);
    ASSERT_NE(expected.end(), corrected);
    corrected->name = "Clash resolved";
    const FileState after = readFileState(database());
    EXPECT_EQ(inKeyOrder(expected), contents(after));
    for (const StoredRow& r : rowsUntouchedBy(before, edits)) {
        if (r.value == refusedChild) continue;
        EXPECT_NE(after.rows.end(), std::find(after.rows.begin(), after.rows.end(), r)) << r.value.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clashes, RefusedAdd,
    ::testing::Values(EditCase{"TwoNewStructuresUnderOneName",
                            [](const std::vector<Structure>&) {
                                return std::vector<Edit>{added("Twice", "first"), added("Twice", "second")};
                            }},
                      EditCase{"ANewStructureUnderAKeptName",
                            [](const std::vector<Structure>&) {
                                return std::vector<Edit>{added(seededName(7), "a second one")};
                            }},
                      EditCase{"ARenameForwardOntoAKeptName",
                            [](const std::vector<Structure>& seed) {
                                return std::vector<Edit>{
                                    changed(seed, 9, [](Structure& s) { s.name = seededName(10); })};
                            }},
                      EditCase{"ARenameBackOntoAKeptName",
                            [](const std::vector<Structure>& seed) {
                                return std::vector<Edit>{
                                    changed(seed, 10, [](Structure& s) { s.name = seededName(9); })};
                            }}),
    caseName);

// ---- what reaches the file ----------------------------------------------------------------------

// Cases: edits that leave the list as it was loaded.
class UnchangedList : public CommitOutcomes, public ::testing::WithParamInterface<EditCase> {};

TEST_P(UnchangedList, CommitsWithoutWritingARow) {
    RawDb observer{database()};  // another station's connection, open across the commit
    const std::string version = observer.scalar("PRAGMA data_version");
    ASSERT_FALSE(version.empty());

    StructureWorkList work(driver);
    ASSERT_EQ(Status::Ok, work.load());
    ASSERT_EQ(Status::Ok, work.apply(GetParam().edits(seed)));
    const CommitOutcome outcome = work.commit();
    ASSERT_EQ(CommitOutcome::Result::Written, outcome.result) << outcome.errorText;

    EXPECT_EQ(version, observer.scalar("PRAGMA data_version")) << "the file must not change";
    EXPECT_EQ(before, readFileState(observer)) << "every row under its id, and no id handed out";
}

INSTANTIATE_TEST_SUITE_P(
    Lists, UnchangedList,
    ::testing::Values(EditCase{"AsLoaded", [](const std::vector<Structure>&) { return std::vector<Edit>{}; }},
                      EditCase{"AChangeUndone",
                                 [](const std::vector<Structure>& seed) {
                                     return std::vector<Edit>{
                                         changed(seed, 1, [](Structure& s) { s.description = "other"; }),
                                         {Edit::Kind::Change, seededName(1), seeded(seed, seededName(1))}};
                                 }},
                      EditCase{"ARenameUndone",
                                 [](const std::vector<Structure>& seed) {
                                     return std::vector<Edit>{
                                         changed(seed, 5, [](Structure& s) { s.name = "Other name"; }),
                                         {Edit::Kind::Change, "Other name", seeded(seed, seededName(5))}};
                                 }},
                      EditCase{"RemovedAndAddedAgainAsItWas",
                                 [](const std::vector<Structure>& seed) {
                                     return std::vector<Edit>{removed(4), {Edit::Kind::Add, "", seeded(seed, seededName(4))}};
                                 }}),
    caseName);

// Cases: one edit that changes one child.
class OneChildChanged : public CommitOutcomes, public ::testing::WithParamInterface<EditCase> {};

TEST_P(OneChildChanged, IsOneDeleteAndOneAdd) {
    RawDb observer{database()};
    const std::string version = observer.scalar("PRAGMA data_version");
    const std::vector<Edit> edits = GetParam().edits(seed);
    ASSERT_EQ(1u, edits.size());
    const Edit& change = edits.front();

    StructureWorkList work(driver);
    ASSERT_EQ(Status::Ok, work.load());
    ASSERT_EQ(Status::Ok, work.apply(change));
    const CommitOutcome outcome = work.commit();
    ASSERT_EQ(CommitOutcome::Result::Written, outcome.result) << outcome.errorText;

    EXPECT_NE(version, observer.scalar("PRAGMA data_version")) << "the observer sees the commit";
    const FileState after = readFileState(observer);
    // One id handed out and as many rows as before: one add and one delete. The delete was the
    // changed child's: every other row is still there under its id.
    EXPECT_EQ(before.lastId + 1, after.lastId);
    EXPECT_EQ(before.rows.size(), after.rows.size());
    const std::vector<StoredRow> untouched = rowsUntouchedBy(before, edits);
    EXPECT_EQ(before.rows.size() - 1, untouched.size());
    for (const StoredRow& r : untouched)
        EXPECT_NE(after.rows.end(), std::find(after.rows.begin(), after.rows.end(), r)) << r.value.name;
    EXPECT_NE(after.rows.end(), std::find(after.rows.begin(), after.rows.end(), StoredRow{after.lastId, change.value}))
        << "the changed child is added under a new id";
}

// Structure 2 of the edited project has a narrative that fills the memo to its last character.
INSTANTIATE_TEST_SUITE_P(
    Changes, OneChildChanged,
    ::testing::Values(
        EditCase{"Description",
                   [](const auto& seed) {
                       return std::vector<Edit>{changed(seed, 2, [](Structure& s) { s.description = "other"; })};
                   }},
        EditCase{"Category",
                   [](const auto& seed) {
                       return std::vector<Edit>{changed(seed, 2, [](Structure& s) { s.category = " Screen"; })};
                   }},
        EditCase{"Status",
                   [](const auto& seed) {
                       return std::vector<Edit>{changed(seed, 2, [](Structure& s) { s.status = 1 - s.status; })};
                   }},
        EditCase{"NarrativeAlone",
                   [](const auto& seed) {
                       return std::vector<Edit>{changed(seed, 2, [](Structure& s) { s.narrative.back() = '?'; })};
                   }},
        EditCase{"Rename",
                   [](const auto& seed) {
                       return std::vector<Edit>{changed(seed, 2, [](Structure& s) { s.name = "Structure 002b"; })};
                   }}),
    caseName);

// ---- records another tool wrote ----------------------------------------------------------------

// Names that differ in the file but read alike into the 40 characters of the record: a trailing
// blank, or a name longer than the field.
struct Twins {
    const char* name;
    std::vector<std::string> stored;
};
void PrintTo(const Twins& c, std::ostream* os) { *os << c.name; }

class RecordsReadAlike : public CommitOutcomes, public ::testing::WithParamInterface<Twins> {};

TEST_P(RecordsReadAlike, EachIsMatchedOnceByTheCommit) {
    {
        RawDb raw{database()};
        for (const std::string& name : GetParam().stored)
            ASSERT_EQ(SQLITE_OK, raw.exec(insertSql({kEditedProject, name, "from another tool", "", 0, ""})));
    }
    const FileState withTwins = readFileState(database());
    StructureWorkList work(driver);
    ASSERT_EQ(Status::Ok, work.load());
    const auto listed = work.entries();
    std::vector<std::size_t> twins;
    for (std::size_t n = 1; n <= listed.size(); ++n)
        if (listed[n - 1].second.description == "from another tool") twins.push_back(n);
    ASSERT_EQ(2u, twins.size()) << "both records are listed";

    // As loaded, each record is its own entry's, and nothing is written.
    const CommitOutcome unchanged = work.commit();
    ASSERT_EQ(CommitOutcome::Result::Written, unchanged.result) << unchanged.errorText;
    EXPECT_EQ(withTwins, readFileState(database()));

    // Renamed, the other record goes: the file holds what the list holds.
    ASSERT_EQ(Status::Ok, work.rename(twins.back(), "Renamed twin"));
    const CommitOutcome renamed = work.commit();
    ASSERT_EQ(CommitOutcome::Result::Written, renamed.result) << renamed.errorText;
    StructureWorkList reloaded(driver);
    ASSERT_EQ(Status::Ok, reloaded.load());
    EXPECT_EQ(work.entries(), reloaded.entries()) << "the file's structures of the project are the list's";
}

INSTANTIATE_TEST_SUITE_P(Twins, RecordsReadAlike,
                         ::testing::Values(Twins{"TrailingBlank", {"Foreign", "Foreign "}},
                                           Twins{"LongerThanTheField", {std::string(40, 'L'), std::string(40, 'L') + "x"}}),
                         caseName);

}  // namespace
}  // namespace zeb::test
