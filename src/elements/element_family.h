#pragma once
// The elements of the structure in the STRUCTURE buffer as a work list's child family, and the
// lines the element list shows.
#include <cstddef>
#include <string>
#include <vector>

#include "model/work_list_file.h"

inline constexpr std::size_t kElementLineSize = 93;

// ELEMENTS by ELE_ELEMENT_KEY, the children of STR's project and structure.
ChildFamily elementFamily();

// The element name (40), the structure (40) and the project number: 91 characters, padded to 93.
std::string elementLine();

// The two fixed heading entries of the element list.
std::vector<std::string> elementHeadings();
