#pragma once
// Calendar dates of LONG date fields.
//
// A date is a 32-bit day number counted from 28 December 1800 (day 0), so day 4 is
// 1 January 1801 and each later day adds one. Day number 0 therefore also means "no date":
// no valid date falls on it, because the calendar starts on 1 January 1801. Valid dates run
// from 1801-01-01 (day 4) to 9999-12-31 (day 2994626) in the Gregorian calendar.
#include <cstdint>
#include <optional>

namespace zeb {

inline constexpr std::int32_t kNoDate = 0;

struct CivilDate {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31
    friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

// The day number of a calendar date; nullopt when the date does not exist (30 February,
// month 13, ...) or lies outside 1801-01-01..9999-12-31.
std::optional<std::int32_t> dayNumber(int year, int month, int day);

// The calendar date of a day number; nullopt for 0 (no date) and for numbers outside the
// valid range.
std::optional<CivilDate> civilDate(std::int32_t dayNumber);

}  // namespace zeb
