// A page of a file that hands a record back (a damaged index) fails to read instead of listing
// the record twice, whether it is read afresh or moved on.
#include <gtest/gtest.h>

#include "support/station.h"
#include "runtime/widgets/record_pager.h"
#include "support/repeating_file.h"
#include "support/temp_dir.h"
#include "support/test_storage.h"

namespace zeb::test {
namespace {

TEST(RecordPagerRepeats, ARecordHandedBackFailsThePageInsteadOfShowingItTwice) {
    TempDir dir;
    TestDriver driver{dir.path()};
    ProjectStation pro{driver, ProjectLayout};
    ASSERT_EQ(Status::Ok, pro->create());
    ASSERT_EQ(Status::Ok, pro->open(OpenMode::Shared));
    for (int n = 1; n <= 6; ++n) ASSERT_EQ(Status::Ok, addProject(pro, n, "P" + std::to_string(n)));
    const auto third = [&pro] { return pro.buf.PROJECT_NO == 3; };
    {
        RepeatingFile file(*pro.file, third);
        RecordPager pager(file, PRO_PROJECT_KEY, 10);
        EXPECT_EQ(Status::KeysInvalid, pager.first().status);
        EXPECT_TRUE(pager.empty());
        EXPECT_EQ(1, file.handedBack);
    }
    {
        RepeatingFile file(*pro.file, third);
        RecordPager pager(file, PRO_PROJECT_KEY, 2);
        ASSERT_EQ(Status::Ok, pager.first().status);
        const RecordPager::Shifted moved = pager.shift(3);
        EXPECT_EQ(Status::KeysInvalid, moved.status);
        EXPECT_EQ(1, file.handedBack);
        ASSERT_EQ(2u, pager.page().size()) << "the page stays as it was";
    }
}

}  // namespace
}  // namespace zeb::test
