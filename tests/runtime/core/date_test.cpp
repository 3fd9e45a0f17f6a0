/*
 * Checks that dayNumber and civilDate undo each other across a calendar running from 1801-01-01,
 * day 4, to 9999-12-31, day 2994626. A table of fixed pairs anchors the numbering, two tests probe
 * what lies outside it, and a walk from the first day to the last ties the numbers in between to
 * those anchors.
 */
#include "runtime/core/date.h"

#include <gtest/gtest.h>

namespace zeb {
namespace {

struct DateCase {
    int year, month, day;
    std::int32_t number;
};

// Day numbers checked against an independent calendar.
const DateCase kKnownDates[] = {
    {1801, 1, 1, 4},        {1801, 1, 2, 5},        {1801, 12, 31, 368},
    {1900, 2, 28, 36221},   {1900, 3, 1, 36222},    {2000, 2, 29, 72746},
    {2000, 3, 1, 72747},    {2024, 2, 29, 81512},   {9999, 12, 31, 2994626},
};

// The pairs sit around leap days: 1900 has no 29 February, so 36221 is followed at once by 1 March
// as 36222, while in 2000 that day exists and takes 72746.
TEST(DateTest, KnownDatesConvertBothWays) {
    for (const auto& c : kKnownDates) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        EXPECT_EQ(dayNumber(c.year, c.month, c.day), c.number);
        EXPECT_EQ(civilDate(c.number), (CivilDate{c.year, c.month, c.day}));
    }
}

TEST(DateTest, NonexistentDatesHaveNoNumber) {
    const CivilDate invalid[] = {
        {1900, 2, 29}, {2023, 2, 29}, {2024, 4, 31}, {2024, 13, 1}, {2024, 0, 10},
        {2024, 1, 0},  {2024, 1, 32}, {1800, 12, 31}, {10000, 1, 1}, {-5, 1, 1},
    };
    for (const auto& d : invalid) {
        SCOPED_TRACE(testing::Message() << d.year << "-" << d.month << "-" << d.day);
        EXPECT_FALSE(dayNumber(d.year, d.month, d.day));
    }
}

TEST(DateTest, NumbersOutsideTheCalendarHaveNoDate) {
    for (std::int32_t n : {kNoDate, 1, 3, -1, 2994627, INT32_MAX, INT32_MIN})
        EXPECT_FALSE(civilDate(n)) << n;
}

// A round trip alone would also pass if two days had swapped numbers, so each date must directly
// follow the one before.
TEST(DateTest, EveryDayRoundTripsAndFollowsItsPredecessor) {
    CivilDate previous = *civilDate(4);
    for (std::int32_t n = 5; n <= 2994626; ++n) {
        const auto d = civilDate(n);
        ASSERT_TRUE(d) << n;
        ASSERT_EQ(dayNumber(d->year, d->month, d->day), n);
        const bool nextDay = d->year == previous.year && d->month == previous.month && d->day == previous.day + 1;
        const bool nextMonth = d->day == 1 && ((d->year == previous.year && d->month == previous.month + 1) ||
                                               (d->year == previous.year + 1 && d->month == 1 && previous.month == 12));
        ASSERT_TRUE(nextDay || nextMonth) << n;
        previous = *d;
    }
}

}  // namespace
}  // namespace zeb
