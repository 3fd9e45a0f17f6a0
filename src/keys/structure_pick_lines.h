#pragma once
// The lines of the structure picker of step 4: the two fixed heading lines, the project of
// the structure in the STRUCTURE buffer, and the 104-character line of that structure.
#include <string>
#include <vector>

std::vector<std::string> structurePickHeadings();

// Reads the project of the structure (STR.PROJECT_NO) into the PROJECT buffers; a structure
// whose project is gone leaves them cleared, so its line shows a blank name and number 0.
void readProjectOfStructure();

// The structure's name (its first 20 characters), category, project name (first 30) and
// project number, from the STRUCTURE and PROJECT buffers, padded to 104 characters.
std::string structurePickLine();
