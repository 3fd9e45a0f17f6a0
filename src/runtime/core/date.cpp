/*
 * Converts between calendar dates and day numbers by way of a day count from 1970-01-01, with
 * kEpoch subtracted on the way in and added on the way out. dayNumber checks the date before any
 * arithmetic, and civilDate checks the number against kFirstDay and kLastDay. Nothing changes
 * between calls.
 */
#include "runtime/core/date.h"

namespace zeb {
namespace {

// Days from 1970-01-01 to a Gregorian date, and back (Howard Hinnant's civil algorithms):
// exact for every year of our range without tables or floating point.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from 1 March, so the leap day comes last and January and February belong
    // to the year before.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Days since 1 March: for 1 May, m - 3 is 2 and (153 * 2 + 2) / 5 gives 61, March's 31 plus
    // April's 30.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

CivilDate civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
    return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

// Day 0 of our count, 28 December 1800, in days from 1970-01-01.
const std::int64_t kEpoch = daysFromCivil(1800, 12, 28);
constexpr std::int32_t kFirstDay = 4;  // 1801-01-01
const std::int32_t kLastDay = static_cast<std::int32_t>(daysFromCivil(9999, 12, 31) - kEpoch);

}  // namespace

std::optional<std::int32_t> dayNumber(int year, int month, int day) {
    if (year < 1801 || year > 9999 || month < 1 || month > 12) return std::nullopt;
    // The month must be checked first, because daysInMonth indexes its table with month - 1.
    if (day < 1 || day > daysInMonth(year, month)) return std::nullopt;
    return static_cast<std::int32_t>(
        daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpoch);
}

std::optional<CivilDate> civilDate(std::int32_t number) {
    if (number < kFirstDay || number > kLastDay) return std::nullopt;
    return civilFromDays(kEpoch + number);
}

}  // namespace zeb
