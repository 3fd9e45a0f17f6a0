#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dictionary/records.h"
#include "report_services/report_fixture.h"
#include "reports/reading_progress.h"
#include "reports/report_destination.h"
#include "reports/text_viewer.h"
#include "reports/view_text_file.h"
#include "runtime/screen/screen.h"
#include "support/recording_screen.h"
#include "support/temp_dir.h"

namespace zeb::test {
namespace {

namespace fs = std::filesystem;

// "line 0001" ... as the lines of a file.
std::string numberedLines(int count) {
    std::string text;
    char line[16];
    for (int i = 1; i <= count; ++i) {
        std::snprintf(line, sizeof line, "line %04d\n", i);
        text += line;
    }
    return text;
}

class Viewer : public ::testing::Test {
protected:
    void SetUp() override { ui = &useRecordingScreen(); }
    void TearDown() override { screen().setLines(25); }

    std::string file(const std::string& content, const std::string& name = "view.txt") {
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary) << content;
        setText(ReportDestination, path.string());
        return path.string();
    }
    // Lets every look for a key while the viewer loads or prints find none (waits for a key
    // pass over the idle entries left).
    RecordingBackend& quietly(int polls = 200) {
        for (int i = 0; i < polls; ++i) ui->idle();
        return *ui;
    }
    bool shown(std::string_view text) const { return ui->allScreens().find(text) != std::string::npos; }
    const std::vector<std::string>& lastScreen() const { return ui->lastWait().rows; }

    TempDir dir;
    RecordingBackend* ui = nullptr;
};

TEST_F(Viewer, BlankDestinationShowsNothing) {
    setText(ReportDestination, "");
    ViewTextFile();
    EXPECT_TRUE(ui->waits().empty());
}

TEST_F(Viewer, MissingFileIsTold) {
    setText(ReportDestination, (dir / "nowhere.txt").string());
    ui->press(key::Enter);
    ViewTextFile();
    EXPECT_TRUE(shown("Cannot Locate Selected File"));
    EXPECT_FALSE(shown("Viewing:"));
}

TEST_F(Viewer, EmptyFileShowsAnEmptyList) {
    const std::string path = file("");
    ui->press(key::Esc);
    ViewTextFile();
    EXPECT_TRUE(ui->scriptEmpty());
    EXPECT_EQ(lastScreen()[22].substr(0, 9 + path.size()), "Viewing: " + path);
    EXPECT_EQ(lastScreen()[0], std::string(80, ' '));
}

TEST_F(Viewer, ShowsUtf8TextInThePcCharacterSet) {
    file("Caf\xC3\xA9 \xE2\x94\x80\n");  // "Café ─"
    quietly().press(key::Esc);
    ViewTextFile();
    EXPECT_EQ(lastScreen()[0].substr(0, 6), "Caf\x82 \xC4");
}

struct LineCase {
    std::size_t length;
    bool viewable;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.length << " bytes"; }

class LineLength : public Viewer, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineLength, LongerThan150BytesIsNoText) {
    const auto [length, viewable] = GetParam();
    file("first line\n" + std::string(length, 'a') + "\nlast line\n");
    quietly();
    ui->press(viewable ? key::Esc : key::Enter);  // Exit, or the message's Ok
    ViewTextFile();
    EXPECT_TRUE(ui->scriptEmpty());
    EXPECT_EQ(shown("The line length is greater than 150."), !viewable);
    EXPECT_EQ(shown("The selected file is not an ASCII file."), !viewable);
    EXPECT_EQ(shown("No view on this file is available."), !viewable);
    EXPECT_EQ(shown("Viewing:"), viewable);
    if (viewable) {
        EXPECT_EQ(lastScreen()[1], std::string(80, 'a'));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LineLength, ::testing::Values(LineCase{150, true}, LineCase{151, false}));

class FileSize : public Viewer, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(FileSize, MoreThan153600BytesIsWarnedOfAndStillLoaded) {
    const std::size_t size = GetParam();
    std::string content;
    while (content.size() + 100 <= size) content += std::string(99, 'x') + "\n";
    content += std::string(size - content.size(), 'y');
    ASSERT_EQ(content.size(), size);
    file(content);
    const bool warned = size > TextViewer::kLargeFileBytes;
    if (warned) ui->press(key::Enter);
    quietly().press(key::Esc);
    ViewTextFile();
    EXPECT_TRUE(ui->scriptEmpty());
    EXPECT_EQ(shown("This is a large file and may take a while"), warned);
    EXPECT_EQ(shown("to load.  You may press the Esc key"), warned);
    EXPECT_EQ(shown("while the file is loading to exit."), warned);
    EXPECT_TRUE(shown("Viewing:"));
}

INSTANTIATE_TEST_SUITE_P(Boundary, FileSize, ::testing::Values(153600u, 153601u));

TEST_F(Viewer, EscWhileLoadingKeepsWhatWasRead) {
    file(numberedLines(1000));
    ui->press(key::Esc);  // seen right after the first line
    ui->press(key::Down).press(key::Esc);
    ViewTextFile();
    EXPECT_TRUE(ui->scriptEmpty());
    EXPECT_EQ(lastScreen()[0].substr(0, 9), "line 0001");
    EXPECT_EQ(lastScreen()[1], std::string(80, ' '));
    EXPECT_TRUE(shown("Viewing:"));
}

TEST_F(Viewer, KeysWhileLoadingScrollTheFirstScreen) {
    file(numberedLines(1000));
    for (int i = 0; i < 30; ++i) ui->press(key::Down);  // taken while the rest loads
    quietly().press(key::End).press(key::Esc);
    ViewTextFile();
    EXPECT_TRUE(ui->scriptEmpty());
    EXPECT_EQ(lastScreen()[21].substr(0, 9), "line 1000");  // End: the last line at the bottom
}

TEST_F(Viewer, ListThatCannotGrowShowsWhatWasLoaded) {
    const std::string path = file(numberedLines(5000));
    quietly().press(key::Enter).press(key::Esc);  // the message's Ok, Exit
    TextViewer(path, 8 * 1024).run();
    EXPECT_TRUE(ui->scriptEmpty());
    EXPECT_TRUE(shown("Error: Not enough memory"));
    EXPECT_TRUE(shown("This file is too large to be read into memory"));  // the box holds 45
    EXPECT_TRUE(shown("The entire file will not be displayed."));
    EXPECT_EQ(lastScreen()[0].substr(0, 9), "line 0001");
}

TEST(ReadingProgressTest, OneMarkPerHundredLinesStartingOverAfterFifty) {
    ReadingProgress progress;
    EXPECT_EQ(progress.advance(1), std::nullopt);
    EXPECT_EQ(progress.advance(99), std::nullopt);
    EXPECT_EQ(progress.advance(100), " Reading File: \x07");
    EXPECT_EQ(progress.advance(150), std::nullopt);
    EXPECT_EQ(progress.advance(200), " Reading File: \x07\x07");
    for (int i = 3; i <= 49; ++i) progress.advance(static_cast<std::uint64_t>(i) * 100);
    EXPECT_EQ(progress.advance(5000), "Reading File:");
    EXPECT_EQ(progress.advance(5100), " Reading File: \x07\x07");
}

// ---- 25 and 50 lines

TEST_F(Viewer, ModeSwitchesBetween25And50LinesAndExitRestores25) {
    ui = &useRecordingScreen(50);
    file(numberedLines(100));
    quietly().press(key::alt('m'));
    ui->press(key::alt('m')).press(key::alt('m')).press(key::Esc);
    ViewTextFile();
    EXPECT_TRUE(ui->scriptEmpty());
    EXPECT_EQ(screen().lines(), 25);
    // The screens at the waits after each switch: 50 lines, 25, 50 again.
    const auto& screens = ui->waits();
    ASSERT_GE(screens.size(), 4u);
    const auto& fifty = screens[screens.size() - 3];
    ASSERT_EQ(fifty.rows.size(), 50u);
    EXPECT_EQ(fifty.row(47).substr(0, 9), "line 0047");  // the list fills 47 lines
    EXPECT_NE(fifty.row(49).find("25/50 Mode"), std::string::npos);
    ASSERT_EQ(screens[screens.size() - 2].rows.size(), 25u);
    EXPECT_EQ(screens[screens.size() - 2].row(22).substr(0, 9), "line 0022");
    EXPECT_EQ(screens.back().rows.size(), 50u);
}

TEST_F(Viewer, ModeCannotBeUsedOnA25LineTerminal) {
    file(numberedLines(10));
    quietly().press(key::alt('m')).press(key::Esc);
    ViewTextFile();
    EXPECT_TRUE(ui->scriptEmpty());
    EXPECT_EQ(ui->lastWait().rows.size(), 25u);
    EXPECT_EQ(ui->lastWait().cell(24, 5).attr, 0x78);  // the Mode button unavailable
}

// ---- printing

class ViewerPrint : public Viewer {
protected:
    void SetUp() override {
        Viewer::SetUp();
        std::ofstream{printer} << "";
        file(numberedLines(100) + std::string(100, 'w') + "\n");
    }
    fs::path printer = dir / "printer.out";
    ScopedEnv lpt2{"ZEB_LPT2", printer.string()};
};

TEST_F(ViewerPrint, PrintAsksForThePortAndPrintsEveryLine) {
    quietly().press(key::alt('p'));
    ui->press(key::Right).press(' ');  // LPT2: printed at once
    quietly().press(key::alt('p')).press(key::Esc);  // the next Print asks again; Esc leaves the viewer
    ViewTextFile();
    EXPECT_TRUE(ui->scriptEmpty());
    EXPECT_TRUE(shown("      Print to: LPT1      LPT2"));
    const auto pages = pagesOf(readBytes(printer));
    ASSERT_EQ(pages.size(), 3u);  // two pages, each ended by its form feed
    EXPECT_EQ(pages[0].substr(0, 22), "line 0001\r\nline 0002\r\n");
    EXPECT_NE(pages[0].find("line 0058\r\n"), std::string::npos);
    EXPECT_EQ(pages[0].find("line 0059"), std::string::npos);
    EXPECT_NE(pages[1].find("line 0100\r\n" + std::string(80, 'w') + "\r\n"), std::string::npos);
    EXPECT_EQ(pages[2], "");
}

TEST_F(ViewerPrint, PrinterNotReadyIsToldAndViewingGoesOn) {
    ScopedEnv lpt1("ZEB_LPT1", (dir / "no-such-device").string());
    quietly().press(key::alt('p')).press(' ');  // LPT1
    ui->press(key::Enter).press(key::Esc);
    ViewTextFile();
    EXPECT_TRUE(ui->scriptEmpty());
    EXPECT_TRUE(shown("LPT1 is not ready."));
    EXPECT_TRUE(shown("Be sure the Printer is online and attached to"));
    EXPECT_TRUE(shown("the specified device and try again."));
    EXPECT_FALSE(fs::exists(dir / "no-such-device"));
}

TEST_F(ViewerPrint, EscWhilePrintingStopsAfterTheCurrentLine) {
    quietly().press(key::alt('p'));
    ui->press(key::Right).press(' ');
    ui->press(key::Esc);  // seen after the first printed line
    ui->press(key::Esc);  // Exit
    ViewTextFile();
    EXPECT_TRUE(ui->scriptEmpty());
    EXPECT_EQ(readBytes(printer), "line 0001\r\n\f");
    EXPECT_TRUE(shown("Viewing:"));
}

}  // namespace
}  // namespace zeb::test
