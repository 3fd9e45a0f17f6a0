/*
 * Runs the project list report from start to end against a scripted screen and a scratch
 * directory, then checks both the text it wrote and the pictures it showed. A test first stores
 * its projects and queues every key, because ReportProjectList returns only when the dialogs, the
 * printing and the viewer are done. Keys are taken in the order queued, so the script has to
 * follow the program's own path: destination, progress window, then message or viewer. The tests
 * go from files through the temporary file of screen output and refused destinations to ports.
 */
#include <sqlite3.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/report_run.h"
#include "reports/progress_window.h"
#include "support/report_fixture.h"

namespace zeb::test {
namespace {

namespace fs = std::filesystem;

std::string golden(const std::string& name) {
    return readFile(fs::path{ZEB_SOURCE_DIR} / "tests/reports/golden" / name);
}

// Words of a memo longer than its 10 x 78 block holds.
std::string longComments() {
    // The size is tested before each word is added, so the text ends with a whole word: word164
    // brings it from 1196 to 1204 bytes.
    std::string text;
    for (int i = 1; text.size() < 1200; ++i) text += "word" + std::to_string(i) + " ";
    return text;
}

class ProjectListReport : public ReportRun {
protected:
    // Three unlike records: ordinary values, then fields filled with one repeated letter and no
    // dates, then a five-digit number with only a start date. The golden files depend on these
    // values, so a change here changes both of them.
    void seedOnePage() {
        addProject(1, "Payroll", day(1994, 3, 15), day(1995, 12, 31), "Design",
                   "Pay the staff on time every month.\nSecond line of the comments.");
        addProject(2, std::string(60, 'N'), 0, 0, std::string(40, 'M'), std::string(900, 'x'));
        addProject(12345, "Inventory", day(2001, 1, 2), 0, "Testing", longComments());
    }
    // Writes the report to `name` in the current directory and leaves the viewer with Exit.
    std::string reportToFile(const std::string& name, int records) {
        chooseFile(name);
        letRun(records + 60);
        ui->then([] {});      // the viewer's looks for a key while it loads find none
        ui->press(key::Esc);  // Exit of the viewer
        ReportProjectList();
        // A key left over means that a dialog or the viewer it was meant for never asked, even if
        // the file looks right.
        EXPECT_TRUE(ui->scriptEmpty());
        return readFile(dir / name);
    }
    void expectGolden(const std::string& actual, const std::string& name) {
        // The qualification is needed: the member hides the free function of the same name, and
        // the member takes only two arguments.
        zeb::test::expectGolden(actual, "reports", name);
    }
};

TEST_F(ProjectListReport, OnePageMatchesTheLayout) {
    seedOnePage();
    expectGolden(reportToFile("projects.txt", 3), "project_list_one_page.txt");
    EXPECT_TRUE(shown("Viewing: projects.txt"));
}

TEST_F(ProjectListReport, FourProjectsFillTwoPagesOfFiftyNineLines) {
    seedOnePage();
    addProject(20, "Fleet", day(2010, 6, 1), day(2011, 6, 1), "Done", "Trucks.");
    const std::string report = reportToFile("projects.txt", 4);
    expectGolden(report, "project_list_two_pages.txt");
    const auto pages = pagesOf(report);
    ASSERT_EQ(pages.size(), 2u);
    // The length comes from page one's first line, so the check covers both pages: 30 blanks and
    // 21 letters and spaces match only if that line is 51 characters long too.
    EXPECT_EQ(pages[1].substr(0, pages[0].find('\n')), std::string(30, ' ') + "COUNTY OF VORNEMARKEN");
}

// A project another tool named and described with characters code page 437 lacks prints to a
// file as that tool stored it (the screen and the buffers show look-alikes).
TEST_F(ProjectListReport, TextsStoredByAnotherToolPrintAsStored) {
    // Adding a project first creates the file and its single row, which is why the UPDATE below
    // needs no WHERE.
    addProject(1, "P1", 0, 0, "", "memo");
    const std::string name = "\xC3\x98resund \xE2\x80\x93 \xE2\x82\xAC";    // Øresund – €
    const std::string memo = "\xC3\x86r\xC3\xB8 na\xC3\xAFve \xE2\x98\xBA";  // Ærø naïve ☺
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open((dir / "PROJECT.db").c_str(), &db));
    // Waits up to five seconds for a lock to clear instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    const std::string update = "UPDATE PROJECT SET PROJECT_NAME = '" + name + "', PROJECT_TEXT = '" + memo + "'";
    // EXPECT and not ASSERT: an ASSERT would leave the test here and skip the close of the
    // connection.
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, update.c_str(), nullptr, nullptr, nullptr));
    sqlite3_close(db);
    const std::string report = reportToFile("projects.txt", 1);
    EXPECT_NE(report.find("PROJECT NO:    1 " + name + "\n"), std::string::npos) << report;
    EXPECT_NE(report.find("COMMENTS:\n" + memo + "\n"), std::string::npos) << report;
}

TEST_F(ProjectListReport, EmptyFileGivesAnEmptyReport) {
    EXPECT_EQ(reportToFile("projects.txt", 0), golden("project_list_empty.txt"));
    // No project was added, so it is the report itself that created the data file when it opened
    // it.
    EXPECT_TRUE(fs::exists(dir / "PROJECT.db"));
}

TEST_F(ProjectListReport, FileNameLongerThanTwentyNineCharactersIsKeptWhole) {
    addProject(1, "Payroll", 0, 0, "", "");
    const std::string name = "a_rather_long_report_file_name_of_projects.txt";
    EXPECT_NE(reportToFile(name, 1).find("PROJECT NO:    1 Payroll"), std::string::npos);
    EXPECT_TRUE(shown("Viewing: " + name));
}

// Without a digit after LPT the name is no port, so the report goes to a regular file and is
// viewed; compare lpt2 and LPT4 below.
TEST_F(ProjectListReport, LptxAndLptAreFileNames) {
    addProject(1, "Payroll", 0, 0, "", "");
    for (const std::string name : {"LPTX", "LPT"}) {
        ui = &useRecordingScreen();
        EXPECT_NE(reportToFile(name, 1).find("Payroll"), std::string::npos) << name;
        EXPECT_TRUE(shown("Viewing: " + name)) << name;
    }
}

TEST_F(ProjectListReport, CancelReadsNothing) {
    ui->press(key::Esc);
    ReportProjectList();
    // No project is added in this test, since that would create the very file whose absence shows
    // that nothing was opened.
    EXPECT_FALSE(fs::exists(dir / "PROJECT.db"));
    EXPECT_FALSE(shown("Generating Report"));
}

TEST_F(ProjectListReport, ProgressWindowCountsWhileGenerating) {
    addProject(1, "Payroll", 0, 0, "", "");
    reportToFile("projects.txt", 1);
    EXPECT_TRUE(shown("Generating Report"));
    EXPECT_TRUE(shown("Page:     1"));
}

// Keys are looked for when the progress window redraws: on a clock that moves 50 ms at every
// look, after every project; on one that stands still, after the first and the last only.
TEST_F(ProjectListReport, EscStopsAfterTheProjectDuringWhichTheClockTicked) {
    for (int i = 1; i <= 5; ++i) addProject(i, "Project " + std::to_string(i), 0, 0, "", "");
    struct Case {
        const char* clock;
        std::chrono::milliseconds step;
        const char* lastPrinted;
        // Null when all five projects are printed; the search is then left out, as find must not
        // be given a null pointer.
        const char* notPrinted;
    };
    // Moving clock: the look after project 1 takes 'x' and then finds nothing, the look after
    // project 2 takes Esc, so project 3 is not printed. Still clock: the next look after project 1
    // comes only after project 5, so Esc is taken when everything is already printed.
    for (const Case& c : {Case{"moving", std::chrono::milliseconds(50), "Project 2", "Project 3"},
                          Case{"still", std::chrono::milliseconds(0), "Project 5", nullptr}}) {
        auto at = std::chrono::steady_clock::now();
        ProgressWindow::useClock([&at, &c] { return at += c.step; });
        chooseFile("projects.txt");
        ui->press('x').idle().press(key::Esc);  // 'x' is discarded after project 1, then Esc
        ReportProjectList();
        // The clock is shared by all progress windows and holds references to `at` and `c`; it
        // must be put back before they go out of scope.
        ProgressWindow::useClock({});
        EXPECT_TRUE(ui->scriptEmpty()) << c.clock;
        const std::string report = readFile(dir / "projects.txt");
        EXPECT_NE(report.find(c.lastPrinted), std::string::npos) << c.clock;
        if (c.notPrinted) {
            EXPECT_EQ(report.find(c.notPrinted), std::string::npos) << c.clock;
        }
        EXPECT_FALSE(shown("Viewing:")) << c.clock;  // stopped either way: nothing is viewed
    }
}

// ---- to the screen, through a temporary file

TEST_F(ProjectListReport, ScreenOutputIsViewedAndItsTemporaryFileDeleted) {
    fs::create_directory(dir / "tmp");
    // Number 1 is taken, so the report has to move on to RPT00002 and leave this file as it is.
    std::ofstream(dir / "tmp" / "RPT00001.$$$") << "another station's report";
    ::setenv("ZEBTMP", (dir / "tmp").c_str(), 1);
    addProject(1, "Payroll", 0, 0, "", "");
    chooseScreen();
    letRun(60);
    ui->press(key::Esc);
    ReportProjectList();
    const std::string path = (dir / "tmp" / "RPT00002.$$$").string();
    EXPECT_TRUE(shown("Viewing: " + path));
    EXPECT_TRUE(shown("PROJECT NO:    1 Payroll"));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(readFile(dir / "tmp" / "RPT00001.$$$"), "another station's report");
    // The destination keeps the path even though the file itself is already deleted.
    EXPECT_EQ(std::string{clip(text(ReportDestination))}, path);
}

TEST_F(ProjectListReport, TemporaryDirectoryEndingInASeparatorGetsNoSecond) {
    fs::create_directory(dir / "tmp");
    ::setenv("ZEBTMP", ((dir / "tmp").string() + "/").c_str(), 1);
    chooseScreen();
    letRun(60);
    ui->press(key::Esc);
    ReportProjectList();
    EXPECT_TRUE(shown("Viewing: " + (dir / "tmp").string() + "/RPT00001.$$$"));
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}

TEST_F(ProjectListReport, WithoutZebtmpTheBareNameInTheCurrentDirectory) {
    chooseScreen();  // an empty file: the viewer is still called with the temporary file
    letRun(60);
    ui->press(key::Esc);
    ReportProjectList();
    EXPECT_TRUE(shown("Viewing: RPT00001.$$$"));
    EXPECT_FALSE(fs::exists(dir / "RPT00001.$$$"));
}

TEST_F(ProjectListReport, EscOnScreenOutputLeavesNoTemporaryFile) {
    for (int i = 1; i <= 3; ++i) addProject(i, "Project", 0, 0, "", "");
    chooseScreen();
    // Taken while the report is being generated, so the temporary file has to go without the
    // viewer ever having opened it.
    ui->press(key::Esc);
    ReportProjectList();
    EXPECT_FALSE(shown("Viewing:"));
    EXPECT_FALSE(fs::exists(dir / "RPT00001.$$$"));
}

// ---- reports that cannot be written

struct Refusal {
    // Also steers the test: a text containing "permission" makes the case skip for root, so reword
    // it with care.
    const char* what;
    const char* fileName;  // typed in the dialog; "" for the screen with ZEBTMP below
    // A name below the test directory; when empty, the variable is not set.
    const char* zebtmp;
    const char* cause;
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of Refusal;
// without it a failing case is printed as raw bytes.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.what; }

class RefusedReport : public ProjectListReport, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedReport, IsToldAndLeavesNothingBehind) {
    const Refusal& r = GetParam();
    // /dev/full can be opened but refuses every write for lack of space, which leads to "could not
    // be written" and not "could not be opened".
    if (std::string{r.fileName} == "LPT4" && !fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // A full disk behind a port: a report file name must be a regular file.
    const ScopedEnv fullPort("ZEB_LPT4", "/dev/full");
    fs::create_directory(dir / "locked");
    std::ofstream{dir / "plain.txt"} << "a file, not a directory";
    ::chmod((dir / "locked").c_str(), 0500);
    // Permission bits do not hold root back, so the report would succeed there.
    if (::geteuid() == 0 && std::string{r.what}.find("permission") != std::string::npos)
        GTEST_SKIP() << "root may write anywhere";
    addProject(1, "Payroll", 0, 0, "", std::string(3000, 'x'));
    if (*r.zebtmp) ::setenv("ZEBTMP", (dir / r.zebtmp).c_str(), 1);
    if (*r.fileName) chooseFile(r.fileName);
    else chooseScreen();
    letRun(2);
    ui->press(key::Enter);  // acknowledges the message
    ReportProjectList();
    EXPECT_TRUE(ui->scriptEmpty());
    EXPECT_TRUE(shown(r.cause)) << r.what;
    EXPECT_FALSE(shown("Viewing:")) << r.what;
    // rfind from position 0 can match only at the start of the name. The walk also enters
    // "locked", whose mode 0500 still allows reading.
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().rfind("RPT", 0), std::string::npos) << entry.path();
    ::chmod((dir / "locked").c_str(), 0700);
}

const Refusal kRefusals[] = {
    {"a file in a missing directory", "missing/projects.txt", "", "Report could not be opened"},
    {"a file without permission", "locked/projects.txt", "", "Report could not be opened"},
    {"a full disk", "LPT4", "", "Report could not be written"},
    {"the screen with a missing temporary directory", "", "missing", "Temporary report file could not be"},
    {"the screen with ZEBTMP naming a file", "", "plain.txt", "Temporary report file could not be"},
    {"the screen without permission in the temporary directory", "", "locked",
     "Temporary report file could not be"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RefusedReport, ::testing::ValuesIn(kRefusals));

TEST_F(ProjectListReport, EmptyDestinationIsToldAndPrintsNothing) {
    // Ok with nothing chosen, then Enter for the message.
    ui->press(key::alt('o')).press(key::Enter);
    ReportProjectList();
    EXPECT_TRUE(shown("Report could not be opened"));
    EXPECT_TRUE(shown("no destination was chosen"));
}

// ---- ports

class PortReport : public ProjectListReport {
protected:
    void SetUp() override {
        // The base set-up comes first, as addProject needs what it prepares.
        ProjectListReport::SetUp();
        addProject(7, "Payroll", 0, 0, "", "");
    }
};

TEST_F(PortReport, LptTypedInLowerCaseIsThePortAndIsNotViewed) {
    const fs::path printer = dir / "printer.out";
    // The target has to exist beforehand: a missing one counts as a printer off line and is not
    // created, as a later test shows.
    std::ofstream{printer} << "";
    ScopedEnv lpt2("ZEB_LPT2", printer.string());
    chooseFile("lpt2");
    letRun(1);
    ReportProjectList();  // no viewer: the script holds no key for it
    const std::string printed = readFile(printer);
    EXPECT_NE(printed.find("PROJECT NO:    7 Payroll\r\n"), std::string::npos);  // as a printer takes it
    EXPECT_FALSE(fs::exists(dir / "lpt2"));
    // Blank, unlike after screen output, so there is no file name left to view.
    EXPECT_EQ(std::string{clip(text(ReportDestination))}, "");
}

TEST_F(PortReport, SerialPortMappedToAFifoReachesItsReader) {
    const fs::path fifo = dir / "com1";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opened before the report runs, so that the report's open for writing finds a reader.
    // O_NONBLOCK lets this open return without waiting for a writer.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ScopedEnv com1("ZEB_COM1", fifo.string());
    ui->press('C').press(key::alt('o'));
    letRun(1);
    ReportProjectList();
    // Nobody reads until the report has returned, so all its text has to fit into the pipe
    // meanwhile.
    std::string received(65536, '\0');
    const ssize_t n = ::read(reader, received.data(), received.size());
    ::close(reader);
    // Zero means nothing was written and -1 an error; both must stop here, before the cast to an
    // unsigned size.
    ASSERT_GT(n, 0);
    received.resize(static_cast<std::size_t>(n));
    EXPECT_NE(received.find("SOFTWARE DEVELPOMENT SYSTEM\r\n"), std::string::npos);
    EXPECT_NE(received.find("Payroll"), std::string::npos);
}

TEST_F(PortReport, PrinterThatCannotBeOpenedIsOffLine) {
    ScopedEnv lpt1("ZEB_LPT1", (dir / "no-such-device").string());
    ui->press(' ').press(key::alt('o'));  // LPT1, Ok
    ui->press(key::Enter);                // the message's Ok
    ReportProjectList();
    EXPECT_TRUE(ui->scriptEmpty());
    EXPECT_TRUE(shown("The Printer is Off-Line!"));
    EXPECT_TRUE(shown("Please correct this situation"));
    // The check comes before generating starts, so no progress window appears.
    EXPECT_FALSE(shown("Generating Report"));
    EXPECT_FALSE(fs::exists(dir / "no-such-device"));
}

TEST_F(PortReport, SerialPortIsNotCheckedButAFailedOpenIsTold) {
    // The same missing device as for LPT1 above, but for a serial port it shows up only when the
    // report is opened, with a different message.
    ScopedEnv com3("ZEB_COM3", (dir / "no-such-device").string());
    ui->press('C').press(key::Right).press(key::Right).press(' ').press(key::alt('o'));  // COM3
    ui->press(key::Enter);
    ReportProjectList();
    EXPECT_FALSE(shown("The Printer is Off-Line!"));
    EXPECT_TRUE(shown("Report could not be opened"));
    EXPECT_TRUE(shown("COM3"));
}

}  // namespace
}  // namespace zeb::test
