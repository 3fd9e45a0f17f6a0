#include "elements/library_fill.h"

#include <array>

#include "model/files.h"
#include "pickers/select_library_item.h"
#include "runtime/core/decimal.h"
#include "runtime/text/strings.h"

bool LibraryFill::callsForLibrary(std::string_view datatype) {
    static constexpr std::array<std::string_view, 4> kTypes = {"Lookup", "Date", "Time", "Currency"};
    const std::string_view chosen = zeb::clip(datatype);
    for (const std::string_view t : kTypes)
        if (chosen == t) return true;
    return false;
}

bool LibraryFill::takeWholeItem() { return take(true); }

bool LibraryFill::takeForDatatype() {
    if (applied_ || !callsForLibrary(text(ELE.DATATYPE))) return false;
    return take(false);
}

bool LibraryFill::take(bool withName) {
    if (SelectLibraryItem() != LibraryChoice::Chosen) return false;
    if (withName) setText(ELE.ELEMENT, zeb::clip(text(LIB.FIELD_TYPE_DEF)));
    setText(ELE.FORMAT, zeb::clip(text(LIB.FORMAT)));
    // The data type as the library stores it, a leading blank included.
    setText(ELE.DATATYPE, zeb::clip(text(LIB.DATATYPE)));
    // Hundredths over a hundred: the nearest REAL to the decimal value, as typing it would give.
    const auto hundredths = zeb::loadDecimalHundredths(LIB.LENGTH, sizeof LIB.LENGTH);
    ELE.LENGTH = hundredths ? static_cast<double>(*hundredths) / 100.0 : 0.0;
    setText(ELE.RULES_TEXT, zeb::clip(text(LIB.TEXT)));
    applied_ = true;
    return true;
}
