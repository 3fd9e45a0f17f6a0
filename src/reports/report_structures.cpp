/*
 * Prints the structures, one detail section for each record, through RunProjectReport. The layout
 * is bound to the StructureFile buffers, so print(2) shows the structure read last. Project number
 * and structure name stand in the detail section here, so the page header gets no items of its
 * own.
 */
#include <string>
#include <utility>

#include "model/files.h"
#include "reports/dictionary_reports.h"
#include "reports/project_report.h"

namespace {

using zeb::fieldItem;
using zeb::textBlockItem;
using zeb::textItem;

zeb::ReportLayout structuresLayout() {
    zeb::RecordFile& file = StructureFile();
    // Wider than the page of the other reports, though its items end at column 71.
    zeb::ReportLayout layout = dictionaryReportLayout(91, 5);
    // The padding lines up the colons in column 31, before the values at 32: 19 spaces and the 12
    // characters of "Description:" make 31. Changing a label means changing its spaces too. Values
    // 40 wide end at column 71.
    layout.sections.push_back(
        {zeb::SectionRole::Detail, 12,
         {textItem(1, 1, "Project No:"),
          fieldItem(1, 13, zeb::fieldOf(file, StructureField::PROJECT_NO), "@n5"),
          textItem(1, 18, "  Structure  :"),
          fieldItem(1, 32, zeb::fieldOf(file, StructureField::STRUCTURE), {}, 40),
          textItem(2, 1, std::string(19, ' ') + "Description:"),
          fieldItem(2, 32, zeb::fieldOf(file, StructureField::DESCRIPTION), {}, 40),
          textItem(3, 1, std::string(19, ' ') + "Category   :"),
          fieldItem(3, 32, zeb::fieldOf(file, StructureField::CATEGORY), {}, 10),
          textItem(5, 1, std::string(7, ' ') + "Comments:"),
          textBlockItem(6, 8, zeb::memoOf(file), 5, 60)}});
    return layout;
}

}  // namespace

void ReportStructuresByProject() {
    RunProjectReport({.layout = structuresLayout(),
                      .files = {&StructureFile(), &ProjectFile()},
                      .key = STR_STRUCTURE_KEY,
                      .projectNoField = StructureField::PROJECT_NO,
                      .printRecord = [](ReportPrinter& printer) { printer.print(2); },
                      .finish = {}});
}
