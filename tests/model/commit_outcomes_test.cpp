// What a work-list commit writes, as another connection to the child file sees it: nothing
// while another station keeps the file's write transaction, nothing when an add is refused (and
// everything once the entry is corrected), no row for an unchanged list, and exactly one delete
// and one add for one changed child. Every case runs for each child family on a file of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/families.h"
#include "support/repeating_file.h"
#include "support/temp_dir.h"

namespace zeb::test {
namespace {

constexpr int kPerParent = 12;
constexpr int kPatienceMs = 60000;

// SQLite's count of the changes other connections made to the file; on the server, where no
// such count exists, the rows themselves tell (see the state compared beside it).
std::string dataVersion(RawSql& observer) {
    return onPostgres() ? std::string("-") : observer.scalar("PRAGMA data_version");
}

// The seeded child file of one case.
template <class F>
struct SeededFile {
    using Value = typename F::Value;
    SeededFile() {
        writeChildren<F>(dir.path(), seed);
        before = readFileState<F>(dir.path());
    }
    FileState<Value> state() const { return readFileState<F>(dir.path()); }

    TempDir dir;
    const std::vector<Value> seed = F::seed(kPerParent);
    FileState<Value> before;
};

// A table case: edits made on the list of the seeded file.
template <class F>
struct EditCase {
    const char* name;
    std::function<std::vector<Edit<typename F::Value>>(const std::vector<typename F::Value>&)> edits;
};

template <class F>
class CommitOutcomes : public ::testing::Test {
protected:
    using Value = typename F::Value;
    using Edits = std::vector<Edit<Value>>;

    // One edit of each kind.
    static Edits someEdits(const std::vector<Value>& seed) {
        return {changed<F>(seed, 1, [](Value& v) { v.*F::kDescription = "changed"; }), removed<F>(2),
                added<F>("Brand new"), renamed<F>(seed, 3, "Renamed")};
    }
};

TYPED_TEST_SUITE(CommitOutcomes, ChildFamilies, FamilyName);

// ---- another station keeps the write transaction ---------------------------------------------

TYPED_TEST(CommitOutcomes, RefusedWhileAnotherStationKeepsTheTransactionUntilItEnds) {
    using F = TypeParam;
    // How the other station ends its transaction, and whether the row it wrote stays.
    const struct {
        const char* how;
        bool rowStays;
    } endings[] = {{"commit", true}, {"rollback", false}};
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.how);
        SeededFile<F> file;
        const auto elsewhere = F::elsewhere();
        Child other([&](Child& c) {
            TestDriver driver{file.dir.path()};
            Station<typename F::Buffer> s{driver, F::layout()};
            if (s->open(OpenMode::Shared) != Status::Ok || s->beginTransaction(0) != Status::Ok) return 1;
            F::fill(s.buf, elsewhere);
            if (s->add() != Status::Ok) return 2;
            c.tellParent();
            if (!c.heardFromParent(kPatienceMs)) return 3;
            if ((ending.rowStays ? s->commit() : s->rollback()) != Status::Ok) return 4;
            c.tellParent();
            c.heardFromParent(kPatienceMs);
            return 0;
        });
        ASSERT_TRUE(other.started());
        ASSERT_TRUE(other.heardFromChild(kPatienceMs)) << "the other station did not start its transaction";

        FamilyWorkList<F> work(file.dir.path());
        ASSERT_EQ(Status::Ok, work.load());
        ASSERT_EQ(Status::Ok, work.apply(this->someEdits(file.seed)));
        const auto listed = work.entries();

        // The other station holds its transaction until told, well past the commit's 2 seconds.
        const CommitOutcome refused = work.commit(2);
        EXPECT_EQ(CommitOutcome::Result::TransactionBusy, refused.result);
        EXPECT_EQ(48, code(refused.status));
        EXPECT_FALSE(refused.errorText.empty());
        EXPECT_EQ(file.before, file.state()) << "nothing may be written";
        EXPECT_EQ(listed, work.entries()) << "the list is kept for another try";

        other.tellChild();
        ASSERT_TRUE(other.heardFromChild(kPatienceMs)) << "the other station did not end its transaction";
        const CommitOutcome written = work.commit(2);
        EXPECT_EQ(CommitOutcome::Result::Written, written.result) << written.errorText;
        auto expected = file.seed;
        if (ending.rowStays) expected.push_back(elsewhere);
        EXPECT_EQ(afterEdits<F>(expected, this->someEdits(file.seed)), contents<F>(file.state()));

        other.tellChild();
        EXPECT_EQ(0, other.wait());
    }
}

// ---- an add the file refuses ------------------------------------------------------------------

TYPED_TEST(CommitOutcomes, ARefusedAddRollsEverythingBackAndACorrectedListCommitsEveryChange) {
    using F = TypeParam;
    using Value = typename F::Value;
    using Edits = std::vector<Edit<Value>>;
    // Edits that give two entries of the list one name, the last edit's.
    const EditCase<F> clashes[] = {
        {"TwoNewChildrenUnderOneName",
         [](const auto&) { return Edits{added<F>("Twice", "first"), added<F>("Twice", "second")}; }},
        {"ANewChildUnderAKeptName", [](const auto&) { return Edits{added<F>(F::childName(7), "a second one")}; }},
        {"ARenameForwardOntoAKeptName", [](const auto& seed) { return Edits{renamed<F>(seed, 9, F::childName(10))}; }},
        {"ARenameBackOntoAKeptName", [](const auto& seed) { return Edits{renamed<F>(seed, 10, F::childName(9))}; }},
    };
    for (const auto& clashCase : clashes) {
        SCOPED_TRACE(clashCase.name);
        SeededFile<F> file;
        Edits edits = this->someEdits(file.seed);
        const Edits clash = clashCase.edits(file.seed);
        edits.insert(edits.end(), clash.begin(), clash.end());
        const std::string clashingName = clash.back().value.*F::kName;

        FamilyWorkList<F> work(file.dir.path());
        ASSERT_EQ(Status::Ok, work.load());
        ASSERT_EQ(Status::Ok, work.apply(edits));
        const auto listed = work.entries();

        const CommitOutcome refused = work.commit();
        ASSERT_EQ(CommitOutcome::Result::WriteFailed, refused.result);
        EXPECT_EQ(Status::DuplicateKey, refused.status);
        EXPECT_FALSE(refused.errorText.empty());
        EXPECT_EQ(file.before, file.state()) << "rows, ids and the id sequence as before the commit";
        EXPECT_EQ(listed, work.entries()) << "the list is kept for the correction";
        // The entry the file refused is one of the two with that name; the user renames it.
        ASSERT_GE(refused.entry, work.list().firstChild());
        ASSERT_LE(refused.entry, listed.size());
        const Value refusedChild = listed[refused.entry - 1].second;
        ASSERT_EQ(clashingName, refusedChild.*F::kName);
        EXPECT_EQ(2, std::count_if(listed.begin(), listed.end(),
                                   [&](const auto& e) { return e.second.*F::kName == clashingName; }));

        ASSERT_EQ(Status::Ok, work.rename(refused.entry, "Clash resolved"));
        const CommitOutcome written = work.commit();
        ASSERT_EQ(CommitOutcome::Result::Written, written.result) << written.errorText;
        auto expected = afterEdits<F>(file.seed, edits);
        const auto corrected = std::find(expected.begin(), expected.end(), refusedChild);
        ASSERT_NE(expected.end(), corrected);
        (*corrected).*F::kName = "Clash resolved";
        const auto after = file.state();
        EXPECT_EQ(inKeyOrder<F>(expected), contents<F>(after));
        auto untouched = rowsUntouchedBy<F>(file.before, edits);
        std::erase_if(untouched, [&](const auto& r) { return r.value == refusedChild; });
        expectKept(untouched, after);
    }
}

// ---- what reaches the file ----------------------------------------------------------------------

// Also: the list loads exactly the parent's children after its headings.
TYPED_TEST(CommitOutcomes, AnUnchangedListCommitsWithoutWritingARow) {
    using F = TypeParam;
    using Edits = std::vector<Edit<typename F::Value>>;
    using Kind = typename Edit<typename F::Value>::Kind;
    // Edits that leave the list as it was loaded.
    const EditCase<F> lists[] = {
        {"AsLoaded", [](const auto&) { return Edits{}; }},
        {"AChangeUndone",
         [](const auto& seed) {
             return Edits{changed<F>(seed, 1, [](auto& v) { v.*F::kDescription = "other"; }),
                          {Kind::Change, F::childName(1), seeded<F>(seed, F::childName(1))}};
         }},
        {"ARenameUndone",
         [](const auto& seed) {
             return Edits{renamed<F>(seed, 5, "Other name"), {Kind::Change, "Other name", seeded<F>(seed, F::childName(5))}};
         }},
        {"RemovedAndAddedAgainAsItWas",
         [](const auto& seed) {
             return Edits{removed<F>(4), {Kind::Add, "", seeded<F>(seed, F::childName(4))}};
         }},
    };
    for (const auto& listCase : lists) {
        SCOPED_TRACE(listCase.name);
        SeededFile<F> file;
        RawSql observer{file.dir.path(), F::layout().fileName};  // another connection, open across the commit
        const std::string version = dataVersion(observer);

        FamilyWorkList<F> work(file.dir.path());
        ASSERT_EQ(Status::Ok, work.load());
        // The list holds the headings (padded to the line size) and then exactly the parent's
        // children, in key order.
        const auto loaded = work.entries();
        std::vector<std::string> headings;
        std::vector<typename F::Value> children;
        for (std::size_t n = 0; n < loaded.size(); ++n) {
            if (n < work.list().headings()) {
                headings.push_back(trimmed(loaded[n].first));
            } else {
                children.push_back(loaded[n].second);
            }
        }
        std::vector<std::string> expectedHeadings = F::headings();
        for (std::string& h : expectedHeadings) h = trimmed(h);
        EXPECT_EQ(expectedHeadings, headings);
        std::vector<typename F::Value> expected;
        std::copy_if(file.seed.begin(), file.seed.end(), std::back_inserter(expected), F::ofEditedParent);
        EXPECT_EQ(inKeyOrder<F>(expected), children);
        ASSERT_EQ(Status::Ok, work.apply(listCase.edits(file.seed)));
        const CommitOutcome outcome = work.commit();
        ASSERT_EQ(CommitOutcome::Result::Written, outcome.result) << outcome.errorText;

        EXPECT_EQ(version, dataVersion(observer)) << "the file must not change";
        EXPECT_EQ(file.before, readFileState<F>(observer)) << "every row under its id, and no id handed out";
    }
}

// One change of each field of the child whose memo is full to its last character, and a rename.
TYPED_TEST(CommitOutcomes, OneChildChangedIsOneDeleteAndOneAdd) {
    using F = TypeParam;
    using Value = typename F::Value;
    auto changes = F::fieldChanges();
    changes.push_back({"Rename", [](Value& v) { v.*F::kName += "b"; }});
    for (const auto& fieldChange : changes) {
        SCOPED_TRACE(fieldChange.field);
        SeededFile<F> file;
        ASSERT_EQ(F::kMemoSize, (seeded<F>(file.seed, F::childName(F::kFullMemoChild)).*F::kMemo).size());
        RawSql observer{file.dir.path(), F::layout().fileName};
        const std::string version = dataVersion(observer);
        const Edit<Value> change = changed<F>(file.seed, F::kFullMemoChild, fieldChange.change);
        ASSERT_NE(seeded<F>(file.seed, change.name), change.value) << "the change changes nothing";

        FamilyWorkList<F> work(file.dir.path());
        ASSERT_EQ(Status::Ok, work.load());
        ASSERT_EQ(Status::Ok, work.apply(change));
        const CommitOutcome outcome = work.commit();
        ASSERT_EQ(CommitOutcome::Result::Written, outcome.result) << outcome.errorText;

        if (!onPostgres()) {
            EXPECT_NE(version, dataVersion(observer)) << "the observer sees the commit";
        }
        const auto after = readFileState<F>(observer);
        // One id handed out and as many rows as before: one add and one delete. The delete was
        // the changed child's: every other row is still there under its id.
        EXPECT_EQ(file.before.lastId + 1, after.lastId);
        EXPECT_EQ(file.before.rows.size(), after.rows.size());
        const auto untouched = rowsUntouchedBy<F>(file.before, {change});
        EXPECT_EQ(file.before.rows.size() - 1, untouched.size());
        expectKept(untouched, after);
        EXPECT_NE(after.rows.end(),
                  std::find(after.rows.begin(), after.rows.end(), StoredRow<Value>{after.lastId, change.value}))
            << "the changed child is added under a new id";
    }
}

// ---- records another tool wrote ----------------------------------------------------------------

// Names that differ in the file but read alike into the name field of the record: a trailing
// blank, or a name longer than the field.
TYPED_TEST(CommitOutcomes, RecordsThatReadAlikeAreEachMatchedOnceByTheCommit) {
    using F = TypeParam;
    const std::string full(F::kNameSize, 'L');
    const struct {
        const char* name;
        std::vector<std::string> stored;
    } twins[] = {{"TrailingBlank", {"Foreign", "Foreign "}}, {"LongerThanTheField", {full, full + "x"}}};
    for (const auto& twinCase : twins) {
        SCOPED_TRACE(twinCase.name);
        SeededFile<F> file;
        {
            RawSql raw{file.dir.path(), F::layout().fileName};
            for (const std::string& name : twinCase.stored)
                ASSERT_TRUE(raw.exec(insertSql<F>(F::newChild(name, "from another tool"))));
        }
        const auto withTwins = file.state();
        std::vector<std::pair<std::string, typename F::Value>> committed;
        {
            FamilyWorkList<F> work(file.dir.path());
            ASSERT_EQ(Status::Ok, work.load());
            const auto listed = work.entries();
            std::vector<std::size_t> twinEntries;
            for (std::size_t n = 1; n <= listed.size(); ++n)
                if (listed[n - 1].second.*F::kDescription == "from another tool") twinEntries.push_back(n);
            ASSERT_EQ(2u, twinEntries.size()) << "both records are listed";

            // As loaded, each record is its own entry's, and nothing is written.
            const CommitOutcome unchanged = work.commit();
            ASSERT_EQ(CommitOutcome::Result::Written, unchanged.result) << unchanged.errorText;
            EXPECT_EQ(withTwins, file.state());

            // Renamed, the other record goes: the file holds what the list holds.
            ASSERT_EQ(Status::Ok, work.rename(twinEntries.back(), "Renamed twin"));
            const CommitOutcome renamed = work.commit();
            ASSERT_EQ(CommitOutcome::Result::Written, renamed.result) << renamed.errorText;
            committed = work.entries();
        }
        FamilyWorkList<F> reloaded(file.dir.path());
        ASSERT_EQ(Status::Ok, reloaded.load());
        EXPECT_EQ(committed, reloaded.entries()) << "the file's children of the parent are the list's";
    }
}

// A child file that hands a child back for ever, as a damaged index can: the load and the
// commit's pass over the file stop at the child met again, naming the file, and the commit is
// rolled back, instead of either running on.
TYPED_TEST(CommitOutcomes, AFileThatHandsAChildBackStopsTheLoadAndTheCommit) {
    using F = TypeParam;
    SeededFile<F> file;
    const auto third = [] { return [n = 0]() mutable { return ++n == 3; }; };

    FamilyWorkList<F> failing(file.dir.path());
    RepeatingFile loading(failing.file(), third());
    EXPECT_EQ(Status::KeysInvalid, failing.load(&loading));
    EXPECT_NE(std::string::npos, errorText().find("a second time")) << errorText();
    EXPECT_EQ(F::layout().fileName, errorFile());
    EXPECT_EQ(1, loading.handedBack);

    // Unchanged, the list keeps every child it meets: the child handed back is still there.
    FamilyWorkList<F> work(file.dir.path());
    ASSERT_EQ(Status::Ok, work.load());
    RepeatingFile committing(work.file(), third());
    const CommitOutcome outcome = work.commit(2, &committing);
    EXPECT_EQ(CommitOutcome::Result::WriteFailed, outcome.result);
    EXPECT_EQ(Status::KeysInvalid, outcome.status) << outcome.errorText;
    EXPECT_EQ(1, committing.handedBack);
    EXPECT_EQ(file.before, file.state()) << "rolled back";
}

}  // namespace
}  // namespace zeb::test
