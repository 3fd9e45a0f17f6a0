#pragma once
// The lines that open the page header of every report of the program.
#include <string_view>
#include <vector>

#include "runtime/reports/report_layout.h"

// Line 1: the county; line 2: the system's name as the report spells it; line 3 is empty.
std::vector<zeb::ReportItem> reportTitles(std::string_view systemName);
