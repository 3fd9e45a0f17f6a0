#pragma once
// The dictionary reports: the records of one project in a detail file, in key order, printed
// through the report pipeline. The user picks the project first (PickReportProject); Cancel
// or an empty PROJECT file reports project 0 under a blank name. Reading starts at the
// project's first record and ends at the first record of another project.
#include <functional>
#include <vector>

#include "reports/report_pipeline.h"
#include "runtime/records/record_file.h"

struct ProjectReport {
    // The layout, made by dictionaryReportLayout.
    zeb::ReportLayout layout;
    // Opened through the open-file guard in this order once the destination is settled; the
    // first is the detail file.
    std::vector<zeb::RecordFile*> files;
    // The detail file's key, which begins with the project number, and that number's field.
    int key = 0;
    int projectNoField = 0;
    // Prints the sections of the record in the detail buffer.
    std::function<void(ReportPrinter&)> printRecord;
    // Prints what follows the project's last record; may be empty.
    std::function<void(ReportPrinter&)> finish;
};

void RunProjectReport(ProjectReport report);

// The layout of a dictionary report so far: pages of 59 lines of `width` columns, and a page
// header `headerLines` high that begins with the titles, an empty line and "Data Dictionary -"
// with the chosen project's name (the PROJECT buffer) at column 19, followed by `moreHeader`.
// The report's detail sections follow as sections 2, 3, ...
zeb::ReportLayout dictionaryReportLayout(int width, int headerLines, std::vector<zeb::ReportItem> moreHeader = {});
