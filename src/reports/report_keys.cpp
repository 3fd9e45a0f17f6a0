/*
 * Prints the keys and indexes through RunProjectReport, which gets a layout, the files, the
 * reading key and the field holding the project number. The layout's items are bound to the
 * KeysIndxFile buffers and hold no values, so a section shows the record that is in the buffers
 * when it prints.
 */
#include <utility>

#include "model/files.h"
#include "reports/dictionary_reports.h"
#include "reports/project_report.h"

namespace {

using zeb::fieldItem;
using zeb::textBlockItem;
using zeb::textItem;

zeb::ReportLayout keysLayout() {
    zeb::RecordFile& file = KeysIndxFile();
    // The page header is printed as the first key of the page prints, so it names that key's
    // structure.
    zeb::ReportLayout layout =
        dictionaryReportLayout(80, 7,
                               {textItem(6, 1, "Project No:"),
                                fieldItem(6, 13, zeb::fieldOf(file, KeysIndxField::PROJECT_NO), "@N5"),
                                textItem(6, 18, "  Structure:"),
                                fieldItem(6, 31, zeb::fieldOf(file, KeysIndxField::STRUCTURE), {}, 40)});
    layout.sections.push_back(
        {zeb::SectionRole::Detail, 13,
         {textItem(1, 1, "Key/Index Name:"),
          fieldItem(1, 16, zeb::fieldOf(file, KeysIndxField::KEY_INDEX_NAME), {}, 40),
          textItem(2, 1, "Description   :"),
          fieldItem(2, 16, zeb::fieldOf(file, KeysIndxField::DESCRIPTION), {}, 40),
          textItem(3, 1, "Element       :"),
          fieldItem(3, 16, zeb::fieldOf(file, KeysIndxField::ELEMENT), {}, 40),
          fieldItem(3, 58, zeb::fieldOf(file, KeysIndxField::ASC_DESC), {}, 15),
          textItem(4, 1, "Index/Key Type:"),
          fieldItem(4, 16, zeb::fieldOf(file, KeysIndxField::TYPE_OF_INDEX), {}, 40),
          textItem(7, 1, "Comments :"),
          textBlockItem(7, 11, zeb::memoOf(file), 5, 60)}});
    return layout;
}

}  // namespace

void ReportKeysByStructure() {
    RunProjectReport({.layout = keysLayout(),
                      .files = {&KeysIndxFile(), &StructureFile(), &ProjectFile()},
                      .key = KIN_KEY_IDX_KEY,
                      .projectNoField = KeysIndxField::PROJECT_NO,
                      .printRecord = [](ReportPrinter& printer) { printer.print(2); },
                      .finish = {}});
}
