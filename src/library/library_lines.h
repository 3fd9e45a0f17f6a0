#pragma once
// The lines of the two library lists, from the LIBRARY buffer: the maintenance list's and the
// pop-up's, each with its two fixed heading lines. The vertical lines of an entry stand under
// the junctions of its heading rule.
#include <string>
#include <vector>

// Name (first 10 characters), data type, format and length ("@n6.2"): 54 characters, padded to 74.
std::string maintenanceLine();
std::vector<std::string> maintenanceHeadings();

// Name (20 characters), data type and format: 54 characters.
std::string selectionLine();
std::vector<std::string> selectionHeadings();
