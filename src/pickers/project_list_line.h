#pragma once
// The lines of the project list: the three fixed heading lines and the 68-character line of
// a project.
#include <string>
#include <vector>

#include "model/records.h"

std::vector<std::string> projectListHeadings();
std::string projectListLine(const ProjectRecord& project);
