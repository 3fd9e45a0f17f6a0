#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/records.h"
#include "support/report_fixture.h"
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
    char line[32];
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
    // Lets every look for a key find none until the viewer waits for one, as when nothing is
    // typed while it loads or prints.
    RecordingBackend& quietly() {
        ui->then([] {});
        return *ui;
    }
    // The lines loaded: the last one, as End shows it at the bottom of the list.
    std::string lastLineShown() const { return lastScreen()[21].substr(0, 9); }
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
    const char* what;
    std::string line;
    bool viewable;
    std::string shownAs;  // the line's first 80 characters on the screen
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.what; }

std::string repeated(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

class LineLength : public Viewer, public ::testing::WithParamInterface<LineCase> {};

// The limit is 150 characters: a report's UTF-8 letters beyond ASCII take two or three bytes
// each, but a byte that is no part of a UTF-8 character counts as one.
TEST_P(LineLength, LongerThan150CharactersIsNoText) {
    const LineCase& c = GetParam();
    file("first line\n" + c.line + "\nlast line\n");
    quietly();
    ui->press(c.viewable ? key::Esc : key::Enter);  // Exit, or the message's Ok
    ViewTextFile();
    EXPECT_TRUE(ui->scriptEmpty());
    EXPECT_EQ(shown("The line length is greater than 150."), !c.viewable);
    EXPECT_EQ(shown("The selected file is not an ASCII file."), !c.viewable);
    EXPECT_EQ(shown("No view on this file is available."), !c.viewable);
    EXPECT_EQ(shown("Viewing:"), c.viewable);
    if (c.viewable) {
        EXPECT_EQ(lastScreen()[1], c.shownAs);
        EXPECT_EQ(lastScreen()[2].substr(0, 9), "last line");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineLength,
    ::testing::Values(LineCase{"150 ASCII bytes", std::string(150, 'a'), true, std::string(80, 'a')},
                      LineCase{"151 ASCII bytes", std::string(151, 'b'), false, {}},
                      LineCase{"150 two-byte letters", repeated("\xC3\xA9", 150), true, std::string(80, '\x82')},
                      LineCase{"150 three-byte box lines", repeated("\xE2\x94\x80", 150), true, std::string(80, '\xC4')},
                      LineCase{"151 two-byte letters", repeated("\xC3\xA9", 151), false, {}},
                      LineCase{"151 bytes that are no UTF-8", std::string(151, '\xC4'), false, {}},
                      LineCase{"90 letters after 60 blanks", std::string(60, ' ') + repeated("\xC3\xBC", 90), true,
                               std::string(60, ' ') + std::string(20, '\x81')}));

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

// Lines of 11 bytes, "line 00001" on: a file of a few blocks (and below the size that brings
// the large-file warning), so that the loading can be stopped part way.
std::string longNumberedLines(int count) {
    std::string text;
    char line[32];
    for (int i = 1; i <= count; ++i) {
        std::snprintf(line, sizeof line, "line %05d\n", i);
        text += line;
    }
    return text;
}

// How many of those lines end within the first `blocks` blocks of the file.
int linesInBlocks(int blocks) { return static_cast<int>(blocks * TextFile::kBlockBytes / 11); }

TEST_F(Viewer, EscWhileLoadingKeepsWhatWasRead) {
    file(longNumberedLines(13000));
    ui->press(key::Esc);  // seen right after the first block
    ui->press(key::Down).press(key::Esc);
    ViewTextFile();
    EXPECT_TRUE(ui->scriptEmpty());
    EXPECT_EQ(lastScreen()[0].substr(0, 10), "line 00001");
    EXPECT_TRUE(shown("Viewing:"));
}

// Keys are looked for once every block of the file read (a fraction of a millisecond), so an
// Esc typed while a block loads ends the loading after that block's last whole line.
TEST_F(Viewer, EscWhileLoadingEndsItAfterTheBlockBeingRead) {
    file(longNumberedLines(13000));
    for (const int looks : {0, 1}) {
        for (int i = 0; i < looks; ++i) ui->idle();  // nothing typed while these blocks load
        ui->press(key::Esc);
        quietly().press(key::End).press(key::Esc);
        ViewTextFile();
        EXPECT_TRUE(ui->scriptEmpty());
        char last[16];
        std::snprintf(last, sizeof last, "line %05d", linesInBlocks(looks + 1));
        EXPECT_EQ(lastScreen()[21].substr(0, 10), last) << looks;
    }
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
    quietly().press(key::Enter);  // the message's Ok
    ui->press(key::End).press(key::Esc);
    TextViewer(path, 8 * sizeof(std::uint64_t)).run();  // room for the places of 8 x 64 lines
    EXPECT_TRUE(ui->scriptEmpty());
    EXPECT_TRUE(shown("Error: Not enough memory"));
    // The line is longer than the box's 45 characters: it goes on on the next row.
    EXPECT_TRUE(shown("This file is too large to be read into"));
    EXPECT_TRUE(shown("memory."));
    EXPECT_TRUE(shown("The entire file will not be displayed."));
    EXPECT_EQ(lastLineShown(), "line 0512");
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
    // A reader that looks once a block of lines gets every mark it passed.
    EXPECT_EQ(progress.advance(5420), " Reading File: \x07\x07\x07\x07\x07");
    EXPECT_EQ(progress.advance(5499), std::nullopt);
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

// A terminal made too small for 50 lines while the viewer shows them: back to 25 lines, which
// it can show, rather than only the notice of the size it needs. At 25 lines nothing changes.
TEST_F(Viewer, TerminalTooSmallFor50LinesGoesBackTo25) {
    ui = &useRecordingScreen(50);
    file(numberedLines(100));
    quietly().press(key::alt('m'));
    ui->then([this] { ui->setDeviceSize(40, 80); }).press(key::Resize);
    ui->press(key::Down).press(key::Resize).press(key::Esc);
    ViewTextFile();
    EXPECT_TRUE(ui->scriptEmpty());
    const auto& screens = ui->waits();
    ASSERT_GE(screens.size(), 4u);
    EXPECT_EQ(screens[screens.size() - 4].rows.size(), 50u);  // switched to 50 lines
    for (std::size_t i = screens.size() - 3; i < screens.size(); ++i) {
        ASSERT_EQ(screens[i].rows.size(), 25u);
        EXPECT_EQ(screens[i].row(1).substr(0, 9), "line 0001");
        EXPECT_NE(screens[i].row(24).find("25/50 Mode"), std::string::npos);
    }
    EXPECT_EQ(screen().lines(), 25);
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

// A print command takes UTF-8: the lines print as the file has them, characters the screen
// shows as look-alikes included; a printer on a port gets the code page 437 look-alikes.
TEST_F(ViewerPrint, APrintCommandGetsTheLinesAsTheFileHasThem) {
    const std::string line = "\xC3\x98resund \xE2\x80\x93 5 \xE2\x82\xAC, \xC3\xA9t\xC3\xA9";  // Øresund – 5 €, été
    file(line + "\n");
    const fs::path printed = dir / "command.out";
    ScopedEnv lpt1("ZEB_LPT1", "|cat > '" + printed.string() + "'");
    quietly().press(key::alt('p')).press(' ');                        // LPT1: the command
    quietly().press(key::alt('p')).press(key::Right).press(' ');      // LPT2: the port's file
    quietly().press(key::Esc);
    ViewTextFile();
    EXPECT_TRUE(ui->scriptEmpty());
    EXPECT_EQ(readBytes(printed), line + "\n\f");
    EXPECT_EQ(readBytes(printer), "Oresund - 5 ?, \x82t\x82\r\n\f");
}

// A report's pages begin with a form feed: each is a page break for the printer, not a blank
// before the page header, and the page after it counts its lines afresh (the viewer's own
// break comes 58 lines after the last form feed).
TEST_F(ViewerPrint, FormFeedsInTheFileBreakThePages) {
    std::string report = numberedLines(30);
    for (int page = 0; page < 2; ++page) {
        report += "\fHEADER\n";
        report += numberedLines(40);
    }
    report += "\fHEADER\n" + numberedLines(70) + "\f";
    file(report);
    quietly().press(key::alt('p'));
    ui->press(key::Right).press(' ');
    quietly().press(key::Esc);
    ViewTextFile();
    EXPECT_TRUE(ui->scriptEmpty());
    const auto pages = pagesOf(readBytes(printer));
    ASSERT_EQ(pages.size(), 6u);  // 30 lines; 41; 41; 58; the last 13; and after the last form feed nothing
    EXPECT_EQ(std::count(pages[0].begin(), pages[0].end(), '\n'), 30);
    for (int p = 1; p <= 2; ++p) {
        EXPECT_EQ(pages[p].substr(0, 8), "HEADER\r\n") << p;
        EXPECT_EQ(std::count(pages[p].begin(), pages[p].end(), '\n'), 41) << p;
    }
    EXPECT_EQ(pages[3].substr(0, 8), "HEADER\r\n");
    EXPECT_EQ(std::count(pages[3].begin(), pages[3].end(), '\n'), 58);
    EXPECT_EQ(pages[4].substr(0, 11), "line 0058\r\n");
    EXPECT_EQ(std::count(pages[4].begin(), pages[4].end(), '\n'), 13);
    EXPECT_EQ(pages[5], "");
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
