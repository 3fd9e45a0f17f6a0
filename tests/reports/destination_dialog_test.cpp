/*
 * Runs the report destination dialog against a scripted screen and checks the text it leaves in
 * ReportDestination. Keys are queued on a new recording screen before ChooseReportDestination is
 * called, because the call takes them from that script and returns only when the dialog is done.
 * The table cases look at the resulting text alone, while the two window tests read recorded
 * screens: the first wait for the layout, the last for a disabled entry.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "model/records.h"
#include "reports/report_destination.h"
#include "runtime/text/strings.h"
#include "support/recording_screen.h"

namespace {

using namespace zeb;

// A key, or text typed key by key.
using Step = std::variant<KeyCode, std::string>;

struct DialogCase {
    const char* what;
    const char* before;  // ReportDestination when the dialog opens
    std::vector<Step> steps;
    std::string after;
};

// GoogleTest finds this by the type's namespace and prints the case's description; without it a
// failure would show the struct as raw bytes.
void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.what; }

std::string destination() { return std::string{clip(text(ReportDestination))}; }

void runDialog(const std::string& before, const std::vector<Step>& steps) {
    auto& ui = test::useRecordingScreen();
    for (const Step& step : steps) {
        // The case {F, "report.txt", Enter} queues 1 + 10 + 1 = 12 keys.
        if (const auto* code = std::get_if<KeyCode>(&step)) ui.press(*code);
        else ui.type(std::get<std::string>(step));
    }
    // ReportDestination outlives a test, so each run sets it; otherwise a case expecting "" or
    // "LPT3" would depend on the case before it.
    setText(ReportDestination, before);
    ChooseReportDestination();
    // Keys left over mean an earlier key closed the dialog, which the destination alone might not
    // reveal.
    EXPECT_TRUE(ui.scriptEmpty()) << "the dialog returned before the script ended";
}

// The dialog opens with the cursor on the radio group; a radio's first letter chooses it
// ("F" FILE, "S" SCREEN, "C" COM1), Right + space the next one; Alt+O is Ok, Esc is Cancel.
const DialogCase kCases[] = {
    {"a file name typed after FILE is the destination", "", {KeyCode{'F'}, std::string{"report.txt"}, key::Enter},
     "report.txt"},
    {"FILE and Ok without a file name keeps what was there", "LPT3", {KeyCode{'F'}, key::Enter}, "LPT3"},
    {"LPT2, then FILE without a name, leaves LPT2", "", {key::Right, KeyCode{' '}, KeyCode{'F'}, key::Enter},
     "LPT2"},
    {"a later radio choice wins over a file name", "",
     {key::Tab, std::string{"notes.txt"}, key::ShiftTab, KeyCode{'C'}, key::alt('o')}, "COM1"},
    {"a later file name wins over a radio choice", "", {KeyCode{'C'}, KeyCode{'F'}, std::string{"out.txt"}, key::Enter},
     "out.txt"},
    {"SCREEN", "", {KeyCode{'S'}, key::alt('o')}, "SCREEN"},
    {"Cancel yields CANCEL whatever was chosen", "report.txt", {KeyCode{'S'}, key::Esc}, "CANCEL"},
    {"Cancel after typing a file name", "", {KeyCode{'F'}, std::string{"x.txt"}, key::Esc}, "CANCEL"},
    {"Ok at once in the first report of a run leaves it blank", "", {key::alt('o')}, ""},
    {"Ok at once keeps the destination of an earlier report", "/tmp/RPT00001.$$$", {key::alt('o')},
     "/tmp/RPT00001.$$$"},
    {"Enter at once is Ok, not the radio under the cursor", "", {key::Enter}, ""},
    {"Enter after moving to a radio is Ok and keeps what was there", "COM2", {key::Down, key::Enter}, "COM2"},
    {"space chooses the radio under the cursor, Enter is then Ok", "", {key::Down, KeyCode{' '}, key::Enter},
     "COM1"},
    {"a file name wider than the entry is kept whole, up to 64 characters", "",
     {KeyCode{'F'}, std::string(70, 'n'), key::Enter}, std::string(64, 'n')},
};

class DestinationDialog : public ::testing::TestWithParam<DialogCase> {};

TEST_P(DestinationDialog, LeavesTheChosenDestination) {
    const DialogCase& c = GetParam();
    runDialog(c.before, c.steps);
    EXPECT_EQ(destination(), c.after) << c.what;
}

// There is no name generator, so cases are numbered; the descriptions contain spaces, which test
// names may not.
INSTANTIATE_TEST_SUITE_P(Cases, DestinationDialog, ::testing::ValuesIn(kCases));

TEST(DestinationDialogWindow, ShowsItsFrameGroupAndFields) {
    auto& ui = test::useRecordingScreen();
    // Esc only ends the dialog; the layout is read from the wait before it.
    ui.press(key::Esc);
    ChooseReportDestination();
    // Must stop the test here, as front() on an empty list is undefined.
    ASSERT_FALSE(ui.waits().empty());
    const auto& rows = ui.waits().front().rows;
    // The window is 12 x 48, centred: rows 7..18, columns 17..64.
    const auto at = [&](int line, int col, int width) { return rows[6 + line - 1].substr(16 + col - 1, width); };
    // Lines and columns count from 1 within the window: at(3, 6, 34) reads rows[8] from offset 21.
    EXPECT_EQ(at(1, 1, 48), std::string(48, '\xDB'));
    EXPECT_EQ(at(2, 1, 1), "\xDB");
    EXPECT_EQ(at(2, 48, 1), "\xDB");
    EXPECT_EQ(at(12, 1, 48), "\xDB" + std::string(46, '\xDC') + "\xDB");
    // The literal is split because the D and e of "Destination" are hex digits and would extend
    // the \xC4 escape.
    EXPECT_EQ(at(2, 3, 15), "\xDA\xC4" "Destination:\xC4");  // the prompt interrupts the top edge
    EXPECT_EQ(at(2, 46, 1), "\xBF");
    EXPECT_EQ(at(6, 3, 1), "\xC0");
    EXPECT_EQ(at(3, 6, 34), "LPT1      LPT2      LPT3      LPT4");
    EXPECT_EQ(at(4, 6, 34), "COM1      COM2      COM3      COM4");
    EXPECT_EQ(at(5, 6, 16), "FILE      SCREEN");
    EXPECT_EQ(at(8, 4, 9), "Filename:");
    EXPECT_EQ(at(10, 13, 6), "  Ok  ");
    EXPECT_EQ(at(10, 26, 10), "  Cancel  ");
}

TEST(DestinationDialogWindow, FileNameCannotBeEnteredAfterAnotherChoice) {
    auto& ui = test::useRecordingScreen();
    // COM1, then Tab: the cursor skips the file name and lands on Ok; Enter presses it.
    ui.press('C').press(key::Tab).press(key::Enter);
    // Starting blank, COM1 below can only come from the radio choice.
    setText(ReportDestination, "");
    ChooseReportDestination();
    EXPECT_EQ(destination(), "COM1");
    EXPECT_EQ(ui.lastWait().cell(7 + 7, 16 + 14).attr, 0x78);  // the entry shown unavailable
}

}  // namespace
