/*
 * Turns a dictionary report's description into a job for the report pipeline. The project is
 * picked first and its number copied; the job's callbacks then open the files, position the detail
 * file and print one record per call. They share the detail file's buffer, which holds the record
 * that printRecord prints.
 */
#include "reports/project_report.h"

#include <utility>

#include "model/files.h"
#include "pickers/pick_report_project.h"
#include "reports/report_titles.h"
#include "shell/open_file_guard.h"

zeb::ReportLayout dictionaryReportLayout(int width, int headerLines, std::vector<zeb::ReportItem> moreHeader) {
    std::vector<zeb::ReportItem> header = reportTitles("SOFTWARE DEVELOPMENT SYSTEM");
    header.push_back(zeb::textItem(4, 1, "Data Dictionary -"));
    header.push_back(zeb::fieldItem(4, 19, zeb::fieldOf(ProjectFile(), ProjectField::PROJECT_NAME), {}, 60));
    header.insert(header.end(), moreHeader.begin(), moreHeader.end());
    zeb::ReportLayout layout;
    layout.pageLength = 59;
    layout.pageWidth = width;
    // The header goes in first, so the detail sections a report adds afterwards count from 2.
    layout.sections.push_back({zeb::SectionRole::Header, headerLines, std::move(header)});
    return layout;
}

void RunProjectReport(ProjectReport report) {
    PickReportProject();
    // The picker leaves the chosen project in the PROJECT buffer, where the page header finds
    // its name; nothing reads PROJECT afterwards.
    const double chosen = PRO.PROJECT_NO;
    // The list of files may not be empty. The reference is to the file itself, so it stays valid
    // when the list is moved into openFiles below.
    zeb::RecordFile& detail = *report.files.front();
    const zeb::FieldRef projectNo = zeb::fieldOf(detail, report.projectNoField);
    const int key = report.key;

    ReportJob job;
    job.layout = std::move(report.layout);
    job.openFiles = [files = std::move(report.files)] {
        for (zeb::RecordFile* file : files) OpenFileGuard(*file);
    };
    // The order matters: clearing blanks the rest of the key, then the number is stored, and
    // setWithin starts from what the buffer holds.
    job.start = [&detail, projectNo, key, chosen] {
        clearBuffers(detail);
        zeb::storeReal(projectNo.data, chosen);
        detail.setWithin(key, 1);  // every key of a project report begins with the project number
    };
    job.printNext = [&detail, projectNo, chosen, print = std::move(report.printRecord)](ReportPrinter& printer) {
        // Any status but Ok ends the report, and so does another project's record: with project 3
        // chosen and records of projects 3, 3 and 4, the third call returns false and prints
        // nothing.
        if (detail.next() != zeb::Status::Ok || zeb::loadReal(projectNo.data) != chosen) return false;
        if (!printer.meet(detail)) return false;
        print(printer);
        return true;
    };
    job.finish = std::move(report.finish);
    RunReport(std::move(job));
}
