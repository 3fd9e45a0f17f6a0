/*
 * Prints a project's elements grouped by structure. elementsLayout describes the sections, and
 * RunProjectReport feeds the records one by one to printElement, which compares each structure
 * name with the last one printed to decide on a heading. The finish callback closes the last
 * group. Both callbacks share one variable, the current structure.
 */
#include <optional>
#include <string>
#include <utility>

#include "model/files.h"
#include "reports/dictionary_reports.h"
#include "reports/project_report.h"

namespace {

using zeb::fieldItem;
using zeb::textBlockItem;
using zeb::textItem;

// The values are positions in the layout: the page header is section 1, and elementsLayout must
// add the others in this same order.
enum Section { StructureHeading = 2, ElementDetail = 3, Separator = 4 };

zeb::ReportLayout elementsLayout() {
    zeb::RecordFile& file = ElementsFile();
    const auto field = [&file](int f) { return zeb::fieldOf(file, f); };
    zeb::ReportLayout layout = dictionaryReportLayout(80, 5);
    // The heading is two lines high with items on the first, which leaves an empty line below it.
    layout.sections.push_back({zeb::SectionRole::Detail, 2,
                               {textItem(1, 1, "Project No:"),
                                fieldItem(1, 13, field(ElementsField::PROJECT_NO), "@N5"),
                                textItem(1, 18, "  Structure:"),
                                fieldItem(1, 31, field(ElementsField::STRUCTURE), {}, 40)}});
    layout.sections.push_back(
        {zeb::SectionRole::Detail, 17,
         {textItem(1, 1, "Element:"),
          fieldItem(1, 9, field(ElementsField::ELEMENT), {}, 35),
          textItem(1, 44, "    DataType:"),
          fieldItem(1, 57, field(ElementsField::DATATYPE), {}, 20),
          textItem(2, 1, "Descr  :"),
          fieldItem(2, 9, field(ElementsField::DESCRIPTION), {}, 35),
          textItem(2, 44, "    Format  :"),
          fieldItem(2, 57, field(ElementsField::FORMAT), {}, 20),
          textItem(3, 1, "Use    :"),
          fieldItem(3, 9, field(ElementsField::USE), {}, 35),
          textItem(3, 44, "    Length  :"),
          fieldItem(3, 57, field(ElementsField::LENGTH), "@n6.2"),
          textItem(4, 1, std::string(47, ' ') + "Column  :"),
          fieldItem(4, 57, field(ElementsField::COLUMN), "@n3"),
          textItem(6, 1, "    Business/Programming Rules::"),
          textBlockItem(7, 5, field(ElementsField::RULES_TEXT), 3, 60),
          textItem(11, 1, "    Comments::"),
          textBlockItem(12, 5, zeb::memoOf(file), 5, 60)}});
    // Without items: it prints one empty line.
    layout.sections.push_back({zeb::SectionRole::Detail, 1, {}});
    return layout;
}

}  // namespace

void ReportElementsByStructure() {
    // The structure whose heading was printed last; none before the project's first element.
    // (A structure with a blank name is a structure too: it gets its heading once.)
    std::optional<std::string> current;
    const auto printElement = [&current](ReportPrinter& printer) {
        const std::string_view structure = text(ELE.STRUCTURE);
        // An empty optional differs from any name, even a blank one, so the first element gets its
        // heading. For structures A, A, B the output is heading, element, element, separator,
        // heading, element. This relies on the key order keeping a structure's elements together;
        // otherwise headings would repeat.
        if (current != structure) {
            if (current) printer.print(Separator);
            printer.print(StructureHeading);
            // The name is copied because structure is a view of the record buffer, which the next
            // read overwrites.
            current = std::string(structure);
        }
        printer.print(ElementDetail);
    };
    const auto closeLastStructure = [&current](ReportPrinter& printer) {
        // A project without elements has no group to close, so no separator is printed for it.
        if (current) printer.print(Separator);
        current.reset();
    };
    // ElementsFile has to stand first, as the first file is the one read for records. The
    // callbacks refer to the local current, which lives until this call returns.
    RunProjectReport({.layout = elementsLayout(),
                      .files = {&ElementsFile(), &StructureFile(), &ProjectFile()},
                      .key = ELE_ELEMENT_KEY,
                      .projectNoField = ElementsField::PROJECT_NO,
                      .printRecord = printElement,
                      .finish = closeLastStructure});
}
