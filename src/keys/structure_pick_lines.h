#pragma once
// The lines of the structure picker of step 4: the two fixed heading lines and the
// 104-character line of the structure in the STRUCTURE buffer.
#include <string>
#include <vector>

std::vector<std::string> structurePickHeadings();

// The structure's name (its first 20 characters), category, project name (first 30) and
// project number, from the STRUCTURE and PROJECT buffers, padded to 104 characters.
std::string structurePickLine();
