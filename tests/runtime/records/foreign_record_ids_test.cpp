// Record ids another tool stored outside the ones this program gives out (1..2^62): the record
// reads as any other, but holding or writing it is refused clearly, and no other record is
// ever read, held or written in its place.
#include <gtest/gtest.h>

#include "support/station.h"
#include "support/temp_dir.h"

namespace zeb::test {
namespace {

class ForeignRecordIds : public ::testing::TestWithParam<const char*> {
public:
    void SetUp() override {
        ASSERT_EQ(Status::Ok, pro->create());
        ASSERT_EQ(Status::Ok, pro->open(OpenMode::Shared));
        for (int n = 1; n <= 3; ++n) ASSERT_EQ(Status::Ok, addProject(pro, n, "P" + std::to_string(n)));
        RawDb raw{dir / "PROJECT.db"};
        ASSERT_EQ(SQLITE_OK, raw.exec(std::string("INSERT INTO PROJECT (RECORD_ID, PROJECT_NO, PROJECT_NAME) VALUES (") +
                                      GetParam() + ", 10, 'Foreign')"));
    }
    // Reads project 10, the one with the foreign id.
    void readForeign() {
        pro.clear();
        pro.buf.PROJECT_NO = 10;
        ASSERT_EQ(Status::Ok, pro->getByKey(PRO_PROJECT_KEY));
        ASSERT_EQ("Foreign", trimmed(text(pro.buf.PROJECT_NAME)));
    }
    void expectRefused(Status s) {
        EXPECT_EQ(Status::InvalidRequest, s);
        EXPECT_NE(std::string::npos, errorText().find(std::string("record id ") + GetParam())) << errorText();
        EXPECT_NE(std::string::npos, errorText().find("cannot be held or written")) << errorText();
    }
    std::string storedName(double number) {
        RawDb raw{dir / "PROJECT.db"};
        return raw.scalar("SELECT PROJECT_NAME FROM PROJECT WHERE PROJECT_NO = " + std::to_string(number));
    }

    TempDir dir;
    SqliteDriver driver{dir.path()};
    ProjectStation pro{driver, ProjectLayout};
};

TEST_P(ForeignRecordIds, TheRecordIsReadInItsPlaceAndItsPositionLeadsBackToIt) {
    ASSERT_EQ(Status::Ok, pro->set(PRO_PROJECT_KEY));
    std::vector<double> numbers;
    while (pro->next() == Status::Ok) numbers.push_back(pro.buf.PROJECT_NO);
    EXPECT_EQ((std::vector<double>{1, 2, 3, 10}), numbers);

    readForeign();
    const std::string position = pro->position(PRO_PROJECT_KEY);
    EXPECT_EQ(GetParam(), position);
    pro.buf.PROJECT_NO = 2;  // another record becomes current
    ASSERT_EQ(Status::Ok, pro->getByKey(PRO_PROJECT_KEY));
    ASSERT_EQ(Status::Ok, pro->reset(PRO_PROJECT_KEY, position));
    ASSERT_EQ(Status::Ok, pro->next());
    EXPECT_EQ(10, pro.buf.PROJECT_NO);
}

TEST_P(ForeignRecordIds, HoldingOrWritingTheRecordIsRefusedAndNoOtherRecordIsTouched) {
    readForeign();
    const std::string position = pro->position(PRO_PROJECT_KEY);
    expectRefused(pro->hold(1));

    // A hold armed for the read of its position.
    ASSERT_EQ(Status::Ok, pro->reset(PRO_PROJECT_KEY, position));
    ASSERT_EQ(Status::Ok, pro->hold(1));
    expectRefused(pro->next());

    readForeign();
    setText(pro.buf.PROJECT_NAME, "Changed");
    expectRefused(pro->put());
    expectRefused(pro->remove());

    EXPECT_EQ("Foreign", storedName(10));
    EXPECT_EQ(4, pro->records());
    // Nothing is held: another station holds and writes every sound record at once.
    ProjectStation other{driver, ProjectLayout};
    ASSERT_EQ(Status::Ok, other->open(OpenMode::Shared));
    for (double n : {1, 2, 3}) {
        other.buf.PROJECT_NO = n;
        ASSERT_EQ(Status::Ok, other->getByKey(PRO_PROJECT_KEY));
        EXPECT_EQ(Status::Ok, other->hold(0)) << n;
        setText(other.buf.PROJECT_NAME, "B");
        EXPECT_EQ(Status::Ok, other->put()) << n;
    }
    EXPECT_EQ("B", storedName(1));
}

// A foreign id below the ones given out leaves the adds alone; one at or past the last id this
// program gives out leaves no id for a new record: the add is refused clearly and writes nothing.
TEST_P(ForeignRecordIds, AnAddIsRefusedOnlyWhenNoIdIsLeft) {
    const bool noneLeft = std::stoll(GetParam()) > (std::int64_t{1} << 62) - 1;
    const Status s = addProject(pro, 11, "Added");
    if (noneLeft) {
        EXPECT_EQ(Status::InvalidRequest, s);
        EXPECT_NE(std::string::npos, errorText().find("no record id is left for a new record: another tool stored record id " +
                                                      std::string(GetParam())))
            << errorText();
        EXPECT_EQ("", storedName(11));
        EXPECT_EQ(4, pro->records());
    } else {
        ASSERT_EQ(Status::Ok, s) << errorText();
        EXPECT_EQ(Status::Ok, pro->hold(0));  // the new record's id is one this program holds
        EXPECT_EQ("Added", storedName(11));
    }
}

INSTANTIATE_TEST_SUITE_P(Ids, ForeignRecordIds,
                         ::testing::Values("0", "-5", "9223372036854775807", "4611686018427387905"),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace zeb::test
