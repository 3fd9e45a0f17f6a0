// The work lists of structures, elements and keys keep what another tool stored in a child's
// texts: a commit that changed another field of the child, or another text, writes each text
// as stored unless the user edited it. Every case runs for each of the three lists.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "support/element_children.h"
#include "support/key_children.h"
#include "support/structure_children.h"
#include "support/temp_dir.h"

namespace zeb::test {
namespace {

template <class F>
class StoredTextLists : public ::testing::Test {};

using ThreeLists = ::testing::Types<StructureChildren, ElementChildren, KeyChildren>;
TYPED_TEST_SUITE(StoredTextLists, ThreeLists, FamilyName);

// Texts another tool stored that the buffers hold only as look-alikes (characters beyond code
// page 437) survive a commit that changed another field of their child, or the other text:
// each is written as stored unless the user edited it, and an edited one as typed.
TYPED_TEST(StoredTextLists, TextsAnotherToolStoredAreWrittenAsStoredUnlessEdited) {
    using F = TypeParam;
    using Value = typename F::Value;
    const std::string description = "price \xE2\x82\xAC" "5 \xE2\x84\xA2";                         // price €5 ™
    const std::string memo = "narr \xE2\x82\xAC \xE2\x84\xA2 \xE6\x97\xA5\xE6\x9C\xAC";  // narr € ™ 日本
    const struct {
        const char* what;
        std::function<void(Value&)> edit;  // on the child as the list holds it
        std::string descriptionAfter, memoAfter;
    } cases[] = {
        {"another field changed", F::fieldChanges()[1].change, description, memo},
        {"the description edited", [](Value& v) { v.*F::kDescription = "5 EUR"; }, "5 EUR", memo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeChildren<F>(dir.path(), F::seed(4));
        const std::string name = F::childName(1);
        std::int64_t id = 0;
        for (const auto& row : readFileState<F>(dir.path()).rows)
            if (F::ofEditedParent(row.value) && row.value.*F::kName == name) id = row.id;
        ASSERT_NE(0, id);
        {
            RawSql raw{dir.path(), F::layout().fileName};
            ASSERT_TRUE(raw.exec("UPDATE " + std::string(F::layout().fileName) + " SET DESCRIPTION = " + sqlText(description) +
                                 ", " + std::string(F::layout().memo.name) + " = " + sqlText(memo) +
                                 " WHERE RECORD_ID = " + std::to_string(id)));
        }
        FamilyWorkList<F> work(dir.path());
        ASSERT_EQ(Status::Ok, work.load());
        std::optional<Value> listed;
        for (const auto& [line, value] : work.entries())
            if (value.*F::kName == name && F::ofEditedParent(value)) listed = value;
        ASSERT_TRUE(listed);
        c.edit(*listed);
        ASSERT_EQ(Status::Ok, work.apply(Edit<Value>{Edit<Value>::Kind::Change, name, *listed}));
        const CommitOutcome outcome = work.commit();
        ASSERT_EQ(CommitOutcome::Result::Written, outcome.result) << outcome.errorText;
        bool found = false;
        for (const auto& row : readFileState<F>(dir.path()).rows) {
            if (!F::ofEditedParent(row.value) || row.value.*F::kName != name) continue;
            found = true;
            EXPECT_EQ(c.descriptionAfter, row.value.*F::kDescription);
            EXPECT_EQ(c.memoAfter, row.value.*F::kMemo);
        }
        EXPECT_TRUE(found);
    }
}

}  // namespace
}  // namespace zeb::test
