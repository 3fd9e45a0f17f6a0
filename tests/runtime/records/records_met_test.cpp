// The records a pass has met: every position is told apart from every other, also those that
// share a beginning or differ only in length, and a position met again is found however many
// came between, across the table's growth.
#include "runtime/records/records_met.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zeb {
namespace {

TEST(RecordsMet, APositionMetAgainIsFoundAndNoOtherIs) {
    struct Case {
        const char* what;
        std::vector<std::string> positions;
        std::size_t repeatAt;  // the index of the first position met again; the size when none
    };
    std::vector<std::string> many;
    for (int i = 0; i < 1000; ++i) many.push_back("5|Orders|ELEMENT_" + std::to_string(i) + "|" + std::to_string(i));
    std::vector<std::string> manyThenFirst = many;
    manyThenFirst.push_back(many.front());
    std::vector<std::string> manyThenMiddle = many;
    manyThenMiddle.push_back(many[500]);
    const std::vector<Case> cases{
        {"none met twice", many, many.size()},
        {"the first met again after a thousand", manyThenFirst, many.size()},
        {"one of the middle met again", manyThenMiddle, many.size()},
        {"the same position twice in a row", {"1|a", "1|a"}, 1},
        {"prefixes and lengths", {"1", "12", "123", "", "1|2", "12|"}, 6},
        {"the empty position twice", {"", "x", ""}, 2},
    };
    for (const Case& c : cases) {
        RecordsMet met;
        std::size_t firstRepeat = c.positions.size();
        for (std::size_t i = 0; i < c.positions.size(); ++i) {
            if (!met.remember(c.positions[i])) {
                firstRepeat = i;
                break;
            }
        }
        EXPECT_EQ(firstRepeat, c.repeatAt) << c.what;
    }
}

}  // namespace
}  // namespace zeb
