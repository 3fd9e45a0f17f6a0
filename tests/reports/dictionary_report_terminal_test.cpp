// The dictionary reports in the real program in a real terminal, from the Reports menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/dictionary_report_files.h"
#include "support/dictionary_terminal.h"

namespace zeb::test {
namespace {

namespace fs = std::filesystem;

class DictionaryReportTerminal : public DictionaryTerminalOf<DictionaryReportFiles> {
protected:
    // The program at the Reports pull-down, the report `downs` entries below "List of
    // Projects" chosen, and project 1 picked.
    std::unique_ptr<TmuxSession> startReport(int downs) {
        seedDictionary();
        auto term = start();
        term->sendKeys("Right");
        EXPECT_TRUE(term->waitFor("List of Projects")) << term->screen();
        for (int i = 0; i < downs; ++i) term->sendKeys("Down");
        term->sendKeys("Enter");
        EXPECT_TRUE(term->waitFor("    1 B\u00fcrgerb\u00fcro Gr\u00fcnau")) << term->screen();
        term->sendKeys("Enter");  // Select
        EXPECT_TRUE(term->waitFor("Destination:")) << term->screen();
        return term;
    }
    // Leaves the viewer, then the program: once it has ended, its report is done with.
    void exitViewerAndQuit(TmuxSession& term) {
        term.sendKeys("Escape");  // Exit of the viewer
        ASSERT_TRUE(term.waitFor("Project Builder   Reports")) << term.screen();
        term.sendKeys("Escape");
        quit(term);
    }
};

struct MenuReport {
    const char* what;
    int downs;  // below "List of Projects"
    const char* golden;
    const char* seen;  // a line of the report in the viewer
};

void PrintTo(const MenuReport& r, std::ostream* os) { *os << r.what; }

class ReportToFile : public DictionaryReportTerminal, public ::testing::WithParamInterface<MenuReport> {};

TEST_P(ReportToFile, WritesTheFileAndShowsIt) {
    const MenuReport& r = GetParam();
    auto term = startReport(r.downs);
    term->sendKeys("F");
    term->sendKeys("report.txt", true);
    term->sendKeys("Enter");
    ASSERT_TRUE(term->waitFor("Viewing: report.txt")) << term->screen();
    EXPECT_NE(term->screen().find(r.seen), std::string::npos) << term->screen();
    exitViewerAndQuit(*term);
    expectGolden(readFile(dir / "report.txt"), "reports", r.golden);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, ReportToFile,
    ::testing::Values(MenuReport{"structures", 1, "structures_by_project.txt", "Project No:     1  Structure  :Adressen"},
                      MenuReport{"elements", 2, "elements_by_structure.txt", "Project No:     1  Structure: Adressen"},
                      MenuReport{"keys", 3, "keys_by_structure.txt", "Key/Index Name:ByCity"}));

TEST_F(DictionaryReportTerminal, ElementsOnTheScreenLeaveNoTemporaryFile) {
    auto term = startReport(2);
    term->sendKeys("S");    // SCREEN
    term->sendKeys("M-o");  // Ok
    ASSERT_TRUE(term->waitFor("Viewing: RPT00001.$$$")) << term->screen();
    const std::string viewed = term->screen();
    EXPECT_NE(viewed.find("SOFTWARE DEVELOPMENT SYSTEM"), std::string::npos) << viewed;
    EXPECT_NE(viewed.find("Data Dictionary - B\u00fcrgerb\u00fcro Gr\u00fcnau"), std::string::npos) << viewed;
    EXPECT_NE(viewed.find("Element:CITY"), std::string::npos) << viewed;
    EXPECT_TRUE(fs::exists(dir / "RPT00001.$$$"));
    exitViewerAndQuit(*term);
    EXPECT_FALSE(fs::exists(dir / "RPT00001.$$$"));
}

}  // namespace
}  // namespace zeb::test
