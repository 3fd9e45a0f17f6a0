#pragma once
// The lines of the project list: the three fixed heading lines and the 68-character line of
// the project in the PROJECT buffer.
#include <string>
#include <vector>

std::vector<std::string> projectListHeadings();
std::string projectListLine();
