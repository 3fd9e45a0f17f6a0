// The three dictionary reports of one project: their layouts (golden files), the range of
// records they read, the element report's headings and separators, and the key report's page
// headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/dictionary_report_files.h"
#include "support/report_fixture.h"
#include "reports/dictionary_reports.h"

namespace zeb::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> linesOf(const std::string& page) {
    std::vector<std::string> lines;
    std::istringstream in(page);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct Golden {
    const char* what;
    Procedure report;
    const char* file;
};

void PrintTo(const Golden& g, std::ostream* os) { *os << g.what; }

class GoldenReport : public DictionaryReportFiles, public ::testing::WithParamInterface<Golden> {};

TEST_P(GoldenReport, PrintsTheChosenProjectAsTheLayoutHasIt) {
    seedDictionary();
    const std::string report = reportToFile(GetParam().report, 1, "report.txt");
    expectGolden(report, "reports", GetParam().file);
    // The next project's records end the report, and the orphan of project 0 is not read.
    EXPECT_EQ(report.find("never printed"), std::string::npos);
    EXPECT_EQ(report.find("Anlagen"), std::string::npos);
    EXPECT_EQ(report.find("Verwaist"), std::string::npos);
    EXPECT_EQ(report.find("ByNothing"), std::string::npos);
    for (const std::string& page : pagesOf(report)) {
        const auto lines = linesOf(page);
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[0], std::string(30, ' ') + "COUNTY OF VORNEMARKEN");
        EXPECT_EQ(lines[1], std::string(27, ' ') + "SOFTWARE DEVELOPMENT SYSTEM");
        EXPECT_EQ(lines[2], "");
        EXPECT_EQ(lines[3], "Data Dictionary - B\u00fcrgerb\u00fcro Gr\u00fcnau");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reports, GoldenReport,
    ::testing::Values(Golden{"structures", ReportStructuresByProject, "structures_by_project.txt"},
                      Golden{"elements", ReportElementsByStructure, "elements_by_structure.txt"},
                      Golden{"keys", ReportKeysByStructure, "keys_by_structure.txt"}));

// Heading, elements and an empty line for each structure in turn; a heading may be left at
// the foot of a page, its elements going on over the next.
TEST_F(DictionaryReportFiles, ElementsComeUnderTheHeadingOfTheirStructureEachEndedByAnEmptyLine) {
    seedDictionary();
    const std::string report = reportToFile(ReportElementsByStructure, 1, "elements.txt");
    std::string order;  // H a structure's heading, E an element
    for (const std::string& page : pagesOf(report)) {
        const auto lines = linesOf(page);
        for (std::size_t i = 5; i < lines.size(); ++i) {
            if (lines[i].rfind("Project No:", 0) == 0) order += 'H';
            if (lines[i].rfind("Element:", 0) == 0) order += 'E';
        }
    }
    EXPECT_EQ(order, "HEEEEHEHEEE");
    EXPECT_EQ(std::count(report.begin(), report.end(), '\f'), 2);
    // A structure's last element ends with its empty last lines (5 after a line of comments,
    // 6 without comments), and the separator adds one more.
    EXPECT_NE(report.find("Five digits.\n" + std::string(6, '\n') + "Project No:     1  Structure: B\u00fcrger\n"),
              std::string::npos);
    EXPECT_NE(report.find("Comments::\n" + std::string(7, '\n') + "Project No:     1  Structure: Geb\u00fchren\n"),
              std::string::npos);
}

// Elements left under a structure without a name still make one structure, with one heading.
TEST_F(DictionaryReportFiles, ElementsOfAStructureWithoutANameShareOneHeading) {
    seed({{1, "Payroll"}});
    seedElements({element(1, "", "FIRST", "", "", "", 0, "", 0, "", ""),
                  element(1, "", "SECOND", "", "", "", 0, "", 0, "", ""),
                  element(1, "Wages", "THIRD", "", "", "", 0, "", 0, "", "")});
    const std::string report = reportToFile(ReportElementsByStructure, 1, "elements.txt");
    const auto lines = linesOf(report);
    std::string order;
    for (const std::string& line : lines) {
        if (line.rfind("Project No:", 0) == 0) order += 'H';
        if (line.rfind("Element:", 0) == 0) order += 'E';
    }
    EXPECT_EQ(order, "HEEHE");
    EXPECT_NE(report.find("\nProject No:     1  Structure:\n\nElement:FIRST"), std::string::npos);
}

TEST_F(DictionaryReportFiles, EachPageOfTheKeyReportNamesTheStructureOfItsFirstKey) {
    seedDictionary();
    const auto pages = pagesOf(reportToFile(ReportKeysByStructure, 1, "keys.txt"));
    ASSERT_EQ(pages.size(), 2u);
    const std::vector<std::string> heads = {"Project No:     1  Structure: Adressen",
                                            "Project No:     1  Structure: B\u00fcrger"};
    for (std::size_t p = 0; p < pages.size(); ++p) EXPECT_EQ(linesOf(pages[p])[5], heads[p]) << "page " << p + 1;
    EXPECT_NE(pages[0].find("Key/Index Name:ByBirth"), std::string::npos) << "a key of B\u00fcrger on page 1";
    EXPECT_NE(pages[1].find("Key/Index Name:ByCode"), std::string::npos) << "a key of Geb\u00fchren on page 2";
}

TEST_F(DictionaryReportFiles, LongValuesAreCutAtTheirColumnsAndTextBlocksAtTheirLines) {
    seedDictionary();
    const std::string report = reportToFile(ReportElementsByStructure, 1, "elements.txt");
    // 35 of the description's 62 characters, 20 of the format's 37, 35 of the element's 40.
    EXPECT_NE(report.find("\nDescr  :Name of the city or town where the     Format  :@s30\n"), std::string::npos);
    EXPECT_NE(report.find("    Format  :@s40 with a format l\n"), std::string::npos);
    EXPECT_NE(report.find("\nElement:AN_ELEMENT_NAME_OF_FORTY_CHARACTERS    DataType: Date\n"), std::string::npos);
    // Three lines of rules and five of comments, however long the texts.
    EXPECT_NE(report.find(" rule26\n"), std::string::npos);
    EXPECT_EQ(report.find("rule27 "), std::string::npos);
    EXPECT_NE(report.find(" comment30\n"), std::string::npos);
    EXPECT_EQ(report.find("comment31 "), std::string::npos);
}

// A project whose structures have no elements or keys: neither headings nor separators, and
// no page at all, since nothing is printed.
TEST_F(DictionaryReportFiles, AProjectWithoutRecordsPrintsNoDetails) {
    seedDictionary();
    EXPECT_EQ(reportToFile(ReportElementsByStructure, 3, "elements.txt"), "");
    ui = &useRecordingScreen();
    EXPECT_EQ(reportToFile(ReportKeysByStructure, 3, "keys.txt"), "");
    ui = &useRecordingScreen();
    const std::string structures = reportToFile(ReportStructuresByProject, 3, "structures.txt");
    EXPECT_NE(structures.find("Data Dictionary - Nur eine Struktur\n"), std::string::npos);
    EXPECT_NE(structures.find("Project No:     3  Structure  :Einzeln"), std::string::npos);
    EXPECT_EQ(structures.find("Adressen"), std::string::npos);
}

}  // namespace
}  // namespace zeb::test
