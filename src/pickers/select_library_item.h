#pragma once
// The pop-up list of the field-type library that the element form opens to take a field type.

// How the pop-up ended.
enum class LibraryChoice {
    Chosen,  // Select, or Enter or a double click on the list: the entry is in the LIBRARY buffers
    None,    // Abort, Escape, or an empty library left empty: the LIBRARY buffers are cleared
};

// Lists the LIBRARY file in field-type name order; entries can be added and changed from it
// through the library item form and chosen at once.
LibraryChoice SelectLibraryItem();
