#pragma once
// Taking an element's field type from the library: the library pop-up is opened and the chosen
// entry copied into the ELEMENTS buffer, either on request (the Library button) or once per
// edit when a data type that calls for one is chosen.
#include <string_view>

class LibraryFill {
public:
    // A new edit: the data type may call for the library again.
    void startEdit() { applied_ = false; }

    // The Library button: name, format, data type, length and rules, as often as it is pressed.
    // True when an entry was chosen and copied.
    bool takeWholeItem();

    // The data type just chosen: "Lookup", "Date", "Time" and "Currency" open the pop-up,
    // unless the library was applied in this edit already; the element keeps its name.
    bool takeForDatatype();

    static bool callsForLibrary(std::string_view datatype);

private:
    bool take(bool withName);

    bool applied_ = false;
};
