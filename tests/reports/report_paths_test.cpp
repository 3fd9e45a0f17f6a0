// Every road of the report pipeline, taken by each of the three dictionary reports: cancelled,
// a printer that is off line, a port, the screen through a temporary file, Esc, a file that
// cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/dictionary_report_files.h"
#include "support/report_fixture.h"
#include "reports/dictionary_reports.h"

namespace zeb::test {
namespace {

namespace fs = std::filesystem;

struct DictionaryReport {
    const char* what;
    Procedure report;
    const char* detailFile;  // the file the report reads its records from
    const char* first;       // printed for the project's first record
    const char* second;      // printed for its second record
};

void PrintTo(const DictionaryReport& r, std::ostream* os) { *os << r.what; }

const DictionaryReport kReports[] = {
    {"structures", ReportStructuresByProject, "STRUCTURE.db", "Structure  :Adressen", "Structure  :B\u00fcrger"},
    {"elements", ReportElementsByStructure, "ELEMENTS.db", "Element:CITY", "Element:HOUSE_NO"},
    {"keys", ReportKeysByStructure, "KEYS_INDX.db", "Key/Index Name:ByCity", "Key/Index Name:ByStreet"},
};

class ReportPaths : public DictionaryReportFiles, public ::testing::WithParamInterface<DictionaryReport> {
protected:
    void run() {
        GetParam().report();
        EXPECT_TRUE(ui->scriptEmpty());
    }
    // The data files the report opened: none of them exists before.
    bool opened(const char* file) const { return fs::exists(dir / file); }
};

TEST_P(ReportPaths, CancelInTheDestinationDialogOpensNoDataFile) {
    seed({{1, "B\x81rgerb\x81ro Gr\x81nau"}});
    ui->press(key::Enter).press(key::Esc);  // the project, then Cancel
    run();
    EXPECT_FALSE(opened(GetParam().detailFile));
    EXPECT_FALSE(opened("STRUCTURE.db"));
    EXPECT_FALSE(ui->showed("Generating Report"));
}

TEST_P(ReportPaths, APrinterOffLineIsToldAndNothingIsRead) {
    seed({{1, "B\x81rgerb\x81ro Gr\x81nau"}});
    ScopedEnv lpt1("ZEB_LPT1", (dir / "no-such-device").string());
    ui->press(key::Enter).press(' ').press(key::alt('o'));  // the project, LPT1, Ok
    ui->press(key::Enter);                                  // the message's Ok
    run();
    EXPECT_TRUE(ui->showed("The Printer is Off-Line!"));
    EXPECT_TRUE(ui->showed("Please correct this situation"));
    EXPECT_FALSE(opened(GetParam().detailFile));
    EXPECT_FALSE(fs::exists(dir / "no-such-device"));
}

TEST_P(ReportPaths, APortGetsThePrinterTextAndNothingIsViewed) {
    seedDictionary();
    const fs::path printer = dir / "printer.out";
    std::ofstream{printer} << "";
    ScopedEnv lpt2("ZEB_LPT2", printer.string());
    ui->press(key::Enter);
    chooseFile(*ui, "lpt2");
    run();  // no viewer: the script holds no key for it
    const std::string printed = readFile(printer);
    EXPECT_NE(printed.find("SOFTWARE DEVELOPMENT SYSTEM\r\n"), std::string::npos);
    EXPECT_NE(printed.find("Data Dictionary - B\x81rgerb\x81ro Gr\x81nau\r\n"), std::string::npos) << "code page 437";
    EXPECT_FALSE(fs::exists(dir / "lpt2"));
    EXPECT_EQ(std::string{clip(text(ReportDestination))}, "");
}

TEST_P(ReportPaths, TheScreenShowsATemporaryFileThatIsThenDeleted) {
    seedDictionary();
    fs::create_directory(dir / "tmp");
    ::setenv("ZEBTMP", (dir / "tmp").c_str(), 1);
    ui->press(key::Enter);
    chooseScreen(*ui);
    letRun(*ui, 200);
    ui->press(key::Esc);  // Exit of the viewer
    run();
    const std::string path = (dir / "tmp" / "RPT00001.$$$").string();
    EXPECT_TRUE(ui->showed("Viewing: " + path));
    EXPECT_TRUE(ui->showed("Generating Report"));
    EXPECT_TRUE(ui->showed("Data Dictionary - B\x81rgerb\x81ro Gr\x81nau"));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}

TEST_P(ReportPaths, EscStopsAfterTheCurrentRecordWithoutTheViewer) {
    seedDictionary();
    ui->press(key::Enter);
    chooseFile(*ui, "report.txt");
    ui->press(key::Esc);  // taken after the first record
    run();
    const std::string report = readFile(dir / "report.txt");
    EXPECT_NE(report.find(GetParam().first), std::string::npos);
    EXPECT_EQ(report.find(GetParam().second), std::string::npos);
    EXPECT_FALSE(ui->showed("Viewing:"));
}

TEST_P(ReportPaths, AFileThatCannotBeWrittenIsTold) {
    seedDictionary();
    ui->press(key::Enter);
    chooseFile(*ui, "missing/report.txt");
    ui->press(key::Enter);  // the message's Ok
    run();
    EXPECT_TRUE(ui->showed("Report could not be opened"));
    EXPECT_FALSE(ui->showed("Viewing:"));
}

// Letters beyond ASCII take two or three bytes in the report file; its lines are still no
// longer than the viewer allows.
TEST_P(ReportPaths, ValuesFullOfLettersBeyondAsciiCanBeViewed) {
    const std::string boxes(60, '\xCD'), letters(60, '\x84');
    seed({{1, letters}});
    seedStructures({{1, std::string(40, '\x94'), std::string(40, '\xC4'), std::string(10, '\xE1'), 1, boxes}});
    StoredElement e = element(1, std::string(40, '\x94'), std::string(40, '\x81'), std::string(78, '\xC4'),
                              std::string(20, '\xCD'), std::string(40, '\xF2'), 1, std::string(78, '\xB3'), 1,
                              boxes + boxes + boxes, boxes);
    seedElements({e});
    seedKeys({{1, std::string(40, '\x94'), std::string(40, '\x81'), std::string(78, '\xC4'), std::string(40, '\xCD'),
               std::string(15, '\xF2'), std::string(40, '\xB3'), boxes}});
    ui->press(key::Enter);
    chooseFile(*ui, "report.txt");
    letRun(*ui, 60);
    ui->press(key::Esc);  // Exit of the viewer
    run();
    EXPECT_FALSE(ui->showed("The line length is greater than 150."));
    EXPECT_TRUE(ui->showed("Viewing: report.txt"));
    EXPECT_TRUE(ui->showed("Data Dictionary - " + letters));
}

INSTANTIATE_TEST_SUITE_P(Reports, ReportPaths, ::testing::ValuesIn(kReports));

}  // namespace
}  // namespace zeb::test
