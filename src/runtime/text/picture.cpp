/*
 * Converts between field values and fixed-width screen text under a picture. parsePicture turns
 * the picture's text into kind, width and decimals. For display, formatField and formatNumber
 * bring numbers to a whole number scaled by a power of ten, which formatScaled rounds and lays
 * out. For input, parseInto splits the typed text into digit strings or a date, checks it against
 * the picture and only then writes the field. Typed digits reach decimal and whole-number fields
 * without passing through a double, so no binary rounding creeps in.
 */
#include "runtime/text/picture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/text/strings.h"

namespace zeb {
namespace {

constexpr int kMaxWidth = 255;
constexpr int kDateWidth = 10;
// Up to 18 digits fit an int64 with room to spare; wider numbers show as '#'.
constexpr int kMaxDigits = 18;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Takes one to three digits and no sign, so the sum cannot exceed 999 and needs no overflow check.
std::optional<int> readNumber(std::string_view digits) {
    if (digits.empty() || digits.size() > 3) return std::nullopt;
    int value = 0;
    for (char c : digits) {
        if (!isDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<Picture> widthPicture(PictureKind kind, std::string_view digits) {
    const auto width = readNumber(digits);
    if (!width || *width < 1 || *width > kMaxWidth) return std::nullopt;
    return Picture{kind, *width, 0};
}

std::optional<Picture> numberPicture(std::string_view body) {
    const auto point = body.find('.');
    // A leading zero asks for zero fill ("@n05"), like the "N05" form.
    if (point == std::string_view::npos && body.size() > 1 && body.front() == '0')
        return widthPicture(PictureKind::ZeroPadded, body);
    // Without a point, substr(0, npos) is the whole body, so "@n5" and "@n6.2" share this call.
    auto picture = widthPicture(PictureKind::Number, body.substr(0, point));
    if (!picture || point == std::string_view::npos) return picture;
    // The 2 counts the point and one digit before it: "@n4.2" passes with 2 + 2 = 4 and can show
    // "9.99", while "@n3.2" is refused.
    const auto decimals = readNumber(body.substr(point + 1));
    // At least one digit before the point must fit.
    if (!decimals || *decimals + 2 > picture->width) return std::nullopt;
    picture->decimals = *decimals;
    return picture;
}

std::string hashes(const Picture& p) { return std::string(static_cast<std::size_t>(p.width), '#'); }
std::string blanks(const Picture& p) { return std::string(static_cast<std::size_t>(p.width), ' '); }

std::string rightAligned(const Picture& p, const std::string& text) {
    const auto width = static_cast<std::size_t>(p.width);
    // Must come before the padding: width - text.size() is unsigned and would wrap to a huge count
    // for a longer text.
    if (text.size() > width) return hashes(p);
    return std::string(width - text.size(), ' ') + text;
}

// A scaled whole number (value * 10^decimals) as digits with the decimal point put back.
std::string scaledText(std::int64_t scaled, int decimals, int minDigits) {
    const bool negative = scaled < 0;
    // Negated as unsigned, because the lowest int64 has no positive counterpart.
    std::string digits = std::to_string(negative ? -static_cast<std::uint64_t>(scaled)
                                                 : static_cast<std::uint64_t>(scaled));
    // At least one digit has to stand before the point: 5 with 2 decimals is padded to "005" and
    // becomes "0.05".
    const auto wanted = static_cast<std::size_t>(std::max(minDigits, decimals + 1));
    if (digits.size() < wanted) digits.insert(0, wanted - digits.size(), '0');
    if (decimals > 0) digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
    return negative ? "-" + digits : digits;
}

// Rounds half away from zero, so 2.5 with no decimals gives 3. NaN, infinity and anything of 19 or
// more digits give nullopt, which also keeps the cast to int64 within range.
std::optional<std::int64_t> scaledValue(double value, int decimals) {
    const double scaled = std::round(value * std::pow(10.0, decimals));
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 1e18) return std::nullopt;
    return static_cast<std::int64_t>(scaled);
}

std::string dateText(std::int32_t day) {
    const auto date = civilDate(day);
    if (!date) return std::string(kDateWidth, ' ');
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", date->month, date->day, date->year);
    return text;
}

// Gives the shortest text that reads back as the same double. to_chars writes no terminator, so
// the end comes from result.ptr.
std::string plainNumber(double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return {text, result.ptr};
}

std::string formatScaled(const Picture& p, std::int64_t scaled, int scale) {
    // `scaled` holds the value * 10^scale exactly; bring it to the picture's decimals.
    if (scale > p.decimals) {
        // One rounding step, half away from zero: rounding digit by digit would carry twice.
        std::int64_t divisor = 1;
        for (; scale > p.decimals; --scale) divisor *= 10;
        const std::int64_t rest = scaled % divisor;
        // Division truncates towards zero and rest keeps the sign, so the correction goes either
        // way: 1250 at scale 2 shown without decimals has rest 50 and gives 12 + 1 = 13, and -1250
        // gives -13.
        scaled = scaled / divisor + (2 * rest >= divisor ? 1 : -2 * rest >= divisor ? -1 : 0);
    }
    while (scale < p.decimals) {
        // Below 10^17 the product stays within 18 digits; without this test the multiplication
        // could overflow.
        if (std::llabs(scaled) >= 100'000'000'000'000'000LL) return hashes(p);
        scaled *= 10;
        ++scale;
    }
    if (scaled == 0) scaled = 0;  // no "-0.00"
    // A minus sign takes one place of the zero fill: -42 under "N05" gets four digits and shows as
    // "-0042". This is decided after rounding, so a value that rounded to 0 carries no sign.
    const int minDigits = p.kind == PictureKind::ZeroPadded ? p.width - (scaled < 0) : 1;
    return rightAligned(p, scaledText(scaled, p.decimals, minDigits));
}

// ---- typed input ----

struct TypedNumber {
    // Also set for a typed "-0", whose digit strings both end up empty.
    bool negative = false;
    std::string whole;     // without leading zeros
    std::string fraction;  // without trailing zeros
};

// Splits the text into sign and digits: "+007.50" becomes whole "7" and fraction "5". "5." and
// ".5" are accepted, but a lone sign or point is not. The zeros go before the digits are counted,
// so they don't use up the 18 allowed.
std::optional<TypedNumber> readTyped(std::string_view t) {
    TypedNumber n;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        n.negative = t.front() == '-';
        t.remove_prefix(1);
    }
    const auto point = t.find('.');
    std::string_view whole = t.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view{} : t.substr(point + 1);
    if (whole.empty() && fraction.empty()) return std::nullopt;
    for (char c : whole)
        if (!isDigit(c)) return std::nullopt;
    for (char c : fraction)
        if (!isDigit(c)) return std::nullopt;
    while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
    n.whole = whole;
    n.fraction = fraction;
    if (n.whole.size() + n.fraction.size() > kMaxDigits) return std::nullopt;
    return n;
}

// The typed value * 10^decimals; nullopt when that needs more digits than a whole number here
// holds, so that a wide picture never wraps round into a small value that seems to fit.
std::optional<std::int64_t> scaledBy(const TypedNumber& n, int decimals) {
    if (static_cast<int>(n.whole.size()) + decimals > kMaxDigits) return std::nullopt;
    std::int64_t v = 0;
    for (char c : n.whole) v = v * 10 + (c - '0');
    // Missing decimals count as 0, so "12.5" with 2 decimals gives 1250. Surplus ones would be
    // dropped silently; callers therefore pass at least the length of the fraction.
    for (int i = 0; i < decimals; ++i)
        v = v * 10 + (static_cast<std::size_t>(i) < n.fraction.size() ? n.fraction[i] - '0' : 0);
    return n.negative ? -v : v;
}

// Refuses extra decimals instead of rounding them away. Under "@n6.2" the point and decimals take
// 3 of the 6 characters, leaving 3 whole digits, or 2 after a minus sign.
bool fitsPicture(const Picture& p, const TypedNumber& n) {
    if (static_cast<int>(n.fraction.size()) > p.decimals) return false;
    const int room = p.width - (p.decimals > 0 ? p.decimals + 1 : 0) - (n.negative ? 1 : 0);
    return static_cast<int>(n.whole.size()) <= room;
}

// Checks the range before writing, so a refused value leaves the field as it was.
bool storeWhole(FieldRef f, std::int64_t v) {
    switch (f.type) {
        case FieldType::Byte:
            if (v < 0 || v > 255) return false;
            *f.data = static_cast<std::byte>(v);
            return true;
        case FieldType::LongDate:
            if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
                return false;
            storeLong(f.data, static_cast<std::int32_t>(v));
            return true;
        default:
            return false;
    }
}

bool storeNumber(const Picture& p, const TypedNumber& n, FieldRef f) {
    const int scale = static_cast<int>(n.fraction.size());
    switch (f.type) {
        case FieldType::Real: {
            // Rebuilt from the cleaned digits because from_chars takes neither a leading '+' nor
            // blanks; an empty whole part becomes "0".
            std::string text = (n.negative ? "-" : "") + (n.whole.empty() ? "0" : n.whole);
            if (!n.fraction.empty()) text += "." + n.fraction;
            double v = 0;
            std::from_chars(text.data(), text.data() + text.size(), v);
            // Keeps a typed "-0" from being stored as negative zero.
            storeReal(f.data, n.negative && v == 0 ? 0.0 : v);
            return true;
        }
        case FieldType::Decimal: {
            if (scale > 2) return false;
            const auto hundredths = scaledBy(n, 2);
            return hundredths && storeDecimalHundredths(f.data, f.size, *hundredths);
        }
        case FieldType::Byte:
        case FieldType::LongDate: {
            // Trailing zeros are already gone, so "3.00" has scale 0 and can be stored as 3.
            if (scale > 0) return false;
            const auto whole = scaledBy(n, 0);
            return whole && storeWhole(f, *whole);
        }
        case FieldType::String: {
            // The field receives the text as the picture shows it, not as typed: "12.5" under
            // "@n6.2" goes in as 125 with scale 1, becomes 1250 and is laid out as " 12.50" before
            // it is left-justified.
            const auto scaled = scaledBy(n, scale);
            if (!scaled) return false;
            assignString(f.data, f.size, clip(leftJustify(formatScaled(p, *scaled, scale))));
            return true;
        }
    }
    return false;
}

// Handles blank input for each field type. A date gets kNoDate and a string is emptied instead of
// receiving the text "0".
bool storeZero(FieldRef f) {
    switch (f.type) {
        case FieldType::Real: storeReal(f.data, 0.0); return true;
        case FieldType::LongDate: storeLong(f.data, kNoDate); return true;
        case FieldType::Byte: *f.data = std::byte{0}; return true;
        case FieldType::Decimal: return storeDecimalHundredths(f.data, f.size, 0);
        case FieldType::String: assignString(f.data, f.size, {}); return true;
    }
    return false;
}

std::optional<int> datePart(std::string_view digits, std::size_t maxLength) {
    if (digits.empty() || digits.size() > maxLength) return std::nullopt;
    return readNumber(digits);
}

// m/d/yyyy, mm/dd/yyyy, or the same with a two-digit year.
std::optional<std::int32_t> readDate(std::string_view t) {
    const auto first = t.find('/');
    if (first == std::string_view::npos) return std::nullopt;
    const auto second = t.find('/', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const auto month = datePart(t.substr(0, first), 2);
    const auto day = datePart(t.substr(first + 1, second - first - 1), 2);
    const std::string_view yearText = t.substr(second + 1);
    // A third slash lands in the year part and is refused here or as a non-digit below.
    if (yearText.size() != 2 && yearText.size() != 4) return std::nullopt;
    std::optional<int> year;
    if (yearText.size() == 2) {
        year = datePart(yearText, 2);
        if (year) *year += *year < 50 ? 2000 : 1900;
    } else {
        // Read in two halves, since readNumber takes at most three digits: "1987" is 19 * 100 +
        // 87.
        const auto high = datePart(yearText.substr(0, 2), 2);
        const auto low = datePart(yearText.substr(2), 2);
        if (high && low) year = *high * 100 + *low;
    }
    if (!month || !day || !year) return std::nullopt;
    // Month and day have only been read as numbers so far; whether such a date exists is left to
    // dayNumber.
    return dayNumber(*year, *month, *day);
}

// A string field gets the full form, so a typed "3/7/24" is stored as "03/07/2024". Byte and
// Decimal fields take no dates.
bool storeDate(std::int32_t day, FieldRef f) {
    switch (f.type) {
        case FieldType::LongDate: storeLong(f.data, day); return true;
        case FieldType::Real: storeReal(f.data, day); return true;
        case FieldType::String: assignString(f.data, f.size, dateText(day)); return true;
        default: return false;
    }
}

}  // namespace

std::optional<Picture> parsePicture(std::string_view text) {
    // Tested first because this form has no '@' and may be only two characters long, such as "N5";
    // the others need three.
    if (text.size() >= 2 && asciiLower(text[0]) == 'n' && isDigit(text[1]))
        return widthPicture(PictureKind::ZeroPadded, text.substr(1));
    if (text.size() < 3 || text[0] != '@') return std::nullopt;
    const std::string_view body = text.substr(2);
    switch (asciiLower(text[1])) {
        case 'n': return numberPicture(body);
        case 's': return widthPicture(PictureKind::String, body);
        case 'd':
            if (body == "2") return Picture{PictureKind::Date, kDateWidth, 0};
            return std::nullopt;
        default: return std::nullopt;
    }
}

std::string formatNumber(const Picture& p, double value) {
    switch (p.kind) {
        case PictureKind::Date:
            // Fractions, NaN, infinity and sizes above 10^9 show as blanks, which also keeps the
            // cast to int32 below in range.
            if (value != std::floor(value) || std::fabs(value) > 1e9) return blanks(p);
            return fit(dateText(static_cast<std::int32_t>(value)), static_cast<std::size_t>(p.width));
        case PictureKind::String:
            return fit(plainNumber(value), static_cast<std::size_t>(p.width));
        case PictureKind::Number:
        case PictureKind::ZeroPadded: {
            const auto scaled = scaledValue(value, p.decimals);
            if (!scaled) return hashes(p);
            // The value was already rounded to the picture's decimals, so both scales are equal
            // and formatScaled only lays it out.
            return formatScaled(p, *scaled, p.decimals);
        }
    }
    return blanks(p);
}

std::string formatField(const Picture& p, FieldRef f) {
    switch (f.type) {
        case FieldType::Real: return formatNumber(p, loadReal(f.data));
        case FieldType::LongDate: return formatNumber(p, loadLong(f.data));
        case FieldType::Byte: return formatNumber(p, std::to_integer<int>(*f.data));
        // A string field ignores the picture's kind and uses just its width.
        case FieldType::String: return fit(stringOf(f.data, f.size), static_cast<std::size_t>(p.width));
        case FieldType::Decimal: {
            const auto hundredths = loadDecimalHundredths(f.data, f.size);
            if (!hundredths) return hashes(p);
            // Passes the hundredths on as a whole number, so rounding for fewer decimals starts
            // from the exact value: 1.45 under a picture without decimals is 145 and gives 1.
            if (p.kind == PictureKind::Number || p.kind == PictureKind::ZeroPadded)
                return formatScaled(p, *hundredths, 2);
            if (p.kind == PictureKind::String) {
                // Wide enough for 18 digits, the point and a sign, so the number is laid out in
                // full before fit adapts it to the real width.
                const Picture plain{PictureKind::Number, kMaxDigits + 2, 2};
                return fit(clip(leftJustify(formatScaled(plain, *hundredths, 2))),
                           static_cast<std::size_t>(p.width));
            }
            return formatNumber(p, static_cast<double>(*hundredths) / 100.0);
        }
    }
    return blanks(p);
}

bool parseInto(const Picture& p, std::string_view typed, FieldRef f) {
    if (p.kind == PictureKind::String && f.type == FieldType::String) {
        assignString(f.data, f.size, typed);
        return true;
    }
    // For blank text find_first_not_of returns npos, which substr would reject with an exception;
    // min turns it into the end of the text.
    const std::string_view t = clip(typed.substr(std::min(typed.find_first_not_of(' '), typed.size())));
    // Comes before the checks by kind, so blank input is accepted under date and number pictures
    // alike.
    if (t.empty()) return storeZero(f);
    if (p.kind == PictureKind::Date) {
        const auto day = readDate(t);
        return day && storeDate(*day, f);
    }
    const auto number = readTyped(t);
    if (!number) return false;
    // A string picture sets no limit on digits or decimals; there only the field type restricts
    // the number, in storeNumber.
    if (p.kind != PictureKind::String && !fitsPicture(p, *number)) return false;
    return storeNumber(p, *number, f);
}

}  // namespace zeb
