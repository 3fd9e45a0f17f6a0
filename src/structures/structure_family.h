#pragma once
// The structures of the project in the PROJECT buffer as a work list's child family, and the
// lines the structure list shows.
#include <cstddef>
#include <string>
#include <vector>

#include "model/work_list_file.h"

inline constexpr std::size_t kStructureLineSize = 60;

// STRUCTURE by STR_STRUCTURE_KEY, the children of PRO's project.
ChildFamily structureFamily();

// Four blanks, the whole name, a blank and the category: the category stands under the
// heading's "Category".
std::string structureLine();

// The fixed heading entry of the structure list.
std::vector<std::string> structureHeadings();
