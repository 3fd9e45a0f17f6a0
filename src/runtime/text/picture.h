#pragma once
// Display pictures: how a field is shown in `width` screen characters and how the text a user
// typed goes back into the field.
//
//   "@nW"    number, right-aligned in W characters, rounded to a whole number ("@n5")
//   "@nW.D"  number with D decimals, W characters in all, point included ("@n6.2": "999.99")
//   "NWW"    W digits with leading zeros ("N05": "00042")
//   "@d2"    date mm/dd/yyyy, 10 characters
//   "@sW"    string shown in W characters (cut when the field is longer)
//
// Picture letters may be upper or lower case.
#include <optional>
#include <string>
#include <string_view>

#include "runtime/core/field.h"

namespace zeb {

enum class PictureKind {
    Number,       // "@nW" / "@nW.D"
    ZeroPadded,   // "NWW"
    Date,         // "@d2"
    String,       // "@sW"
};

struct Picture {
    PictureKind kind = PictureKind::String;
    int width = 0;     // display width in characters
    int decimals = 0;  // digits after the decimal point (numbers only)
    friend bool operator==(const Picture&, const Picture&) = default;
};

// nullopt for a text that is no picture or whose width is 0 or above 255.
std::optional<Picture> parsePicture(std::string_view text);

// The field's value in exactly picture.width characters. Numbers are right-aligned and shown
// as picture.width '#' characters when they do not fit; a date field holding 0 (or a day
// number that is no date) shows blanks; a string is cut or blank padded to the width.
std::string formatField(const Picture& picture, FieldRef field);

// A value in exactly picture.width characters. Under "@d2" the value is a day number; under
// "@sW" the number is shown left-justified as plain text.
std::string formatNumber(const Picture& picture, double value);

// Stores the text a user typed into the field. Returns false, leaving the field unchanged,
// when the text is not a valid value for the picture and the field: not a number, more digits
// than the picture shows, a value the field cannot hold, a date that does not exist. Blank
// input stores 0 (or no date). Dates are typed m/d/yyyy or mm/dd/yyyy; a two-digit year means
// 2000..2049 for 00..49 and 1950..1999 for 50..99. Strings are stored blank padded, cut at the
// field size.
bool parseInto(const Picture& picture, std::string_view typed, FieldRef field);

}  // namespace zeb
