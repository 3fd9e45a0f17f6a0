#pragma once
// The report behind "List of Projects": every project in key order with its number, name,
// dates, current milestone and comments.
void ReportProjectList();
