/*
 * Lists the projects by giving RunReport a layout and the steps of one pass over ProjectFile.
 * RunReport opens the file, calls start once, then calls printNext until it returns false. The
 * layout is bound to the file's buffers, so each successful read changes what the detail section
 * prints.
 */
#include "reports/report_project_list.h"

#include <string>

#include "model/files.h"
#include "reports/report_pipeline.h"
#include "reports/report_titles.h"
#include "shell/open_file_guard.h"

namespace {

using zeb::fieldItem;
using zeb::textBlockItem;
using zeb::textItem;

zeb::ReportLayout projectListLayout() {
    zeb::ReportLayout layout;
    layout.pageLength = 59;
    layout.pageWidth = 80;
    // "DEVELPOMENT" is how this report has always spelled it; the dictionary reports spell it
    // right.
    layout.sections.push_back({zeb::SectionRole::Header, 3, reportTitles("SOFTWARE DEVELPOMENT SYSTEM")});
    // Eighteen lines a project: three of them and the 3-line header make 57 of the page's 59
    // lines. Padding is part of the label: 17 spaces from column 22 put "END DATE:" in columns 39
    // to 47, right before its value at 48.
    layout.sections.push_back(
        {zeb::SectionRole::Detail, 18,
         {textItem(1, 1, "PROJECT NO:"),
          fieldItem(1, 12, zeb::fieldOf(ProjectFile(), ProjectField::PROJECT_NO), "@n5"),
          fieldItem(1, 18, zeb::fieldOf(ProjectFile(), ProjectField::PROJECT_NAME), {}, 60),
          textItem(3, 1, "START DATE:"),
          fieldItem(3, 12, zeb::fieldOf(ProjectFile(), ProjectField::DATE_OF_PROJECT), "@d2"),
          textItem(3, 22, std::string(17, ' ') + "END DATE:"),
          fieldItem(3, 48, zeb::fieldOf(ProjectFile(), ProjectField::DATE_COMPLETED), "@d2"),
          textItem(5, 1, "CURRENT MILESTONE:"),
          fieldItem(5, 19, zeb::fieldOf(ProjectFile(), ProjectField::PROJECT_MILES), {}, 40),
          textItem(7, 1, "COMMENTS:"),
          textBlockItem(8, 1, zeb::stringField(PRO.PROJECT_TEXT), 10, 78)}});
    return layout;
}

}  // namespace

void ReportProjectList() {
    ReportJob job;
    job.layout = projectListLayout();
    job.openFiles = [] { OpenFileGuard(ProjectFile()); };
    job.start = [] {
        clearBuffers(ProjectFile());
        ProjectFile().set(PRO_PROJECT_KEY);
    };
    // The read comes first because meet() judges the record now in the buffers. A repeated record
    // returns false like the end of the file, but meet() also marks the printer, and RunReport
    // then reports the repeat.
    job.printNext = [](ReportPrinter& printer) {
        if (ProjectFile().next() != zeb::Status::Ok || !printer.meet(ProjectFile())) return false;
        printer.print(2);
        return true;
    };
    RunReport(std::move(job));
}
