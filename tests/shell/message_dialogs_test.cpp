#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/core/status.h"
#include "runtime/screen/screen.h"
#include "runtime/text/strings.h"
#include "shell/message_dialogs.h"
#include "support/recording_screen.h"

namespace {

using zeb::test::RecordingBackend;
using zeb::test::useRecordingScreen;

// The message box's three text lines as shown (45 characters each), found by the Ok button
// row below them.
struct ShownBox {
    std::string lines[3];
};

ShownBox boxOnScreen(const RecordingBackend& screen) {
    // The box is centred: 9 x 53 on 80 x 25 puts its top left at row 9, column 14.
    ShownBox box;
    // Text starts at the window's row 3, column 5, hence the offsets 2 and 4: the lines are read
    // from screen rows 11, 12 and 13, starting at column 18.
    for (int i = 0; i < 3; ++i) box.lines[i] = screen.lastWait().bytesAt(9 + 2 + i, 14 + 4, 45);
    return box;
}

struct CentringCase {
    std::string given;
    std::string shown;
};

class ShowMessageCentring : public testing::TestWithParam<CentringCase> {};

// Only the middle line is set, so the result is read from lines[1].
TEST_P(ShowMessageCentring, CentresEachLineInFortyFiveCharacters) {
    auto& screen = useRecordingScreen();
    screen.press(zeb::key::Enter);
    MessageLine2 = GetParam().given;
    ShowMessage();
    EXPECT_EQ(boxOnScreen(screen).lines[1], GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ShowMessageCentring,
    testing::Values(CentringCase{"Procedure Not Yet Defined",
                                 std::string(10, ' ') + "Procedure Not Yet Defined" + std::string(10, ' ')},
                    CentringCase{std::string(45, 'x'), std::string(45, 'x')},
                    CentringCase{"", std::string(45, ' ')}));

// A line longer than its 45 characters (a server's cause, a path) is wrapped between words, and
// the box grows by the rows it takes: every word is shown, in order, inside the frame, with the
// Ok button below the text. Blank lines are left out as free rows.
struct LongLineCase {
    const char* name;
    std::string lines[3];
    std::vector<std::string> rows;  // the text rows expected, trimmed
};

class ShowMessageLongLines : public testing::TestWithParam<LongLineCase> {};

TEST_P(ShowMessageLongLines, AreWrappedAndTheBoxGrowsToShowThemWhole) {
    const LongLineCase& c = GetParam();
    auto& screen = useRecordingScreen();
    screen.press(zeb::key::Enter);
    MessageLine1 = c.lines[0];
    MessageLine2 = c.lines[1];
    MessageLine3 = c.lines[2];
    ShowMessage();
    const int rows = static_cast<int>(std::max<std::size_t>(3, c.rows.size()));
    const int height = rows + 6;
    const int top = (25 - height) / 2 + 1;  // centred, as the fixed box (9 rows at row 9)
    const auto& shown = screen.lastWait();
    for (int i = 0; i < rows; ++i) {
        const std::string expected = i < static_cast<int>(c.rows.size()) ? c.rows[static_cast<std::size_t>(i)] : "";
        EXPECT_EQ(zeb::centre(expected, 45), shown.bytesAt(top + 2 + i, 18, 45)) << "row " << i;
    }
    EXPECT_EQ("  Ok  ", shown.bytesAt(top + height - 3, 14 + 23, 6)) << "the button below the text";
    EXPECT_EQ(std::string(53, '\xdc').substr(1, 51), shown.bytesAt(top + height - 1, 15, 51)) << "the frame closes it";
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ShowMessageLongLines,
    testing::Values(
        LongLineCase{"ACauseOnTheThirdLine",
                     {"Error attempting to CHANGE Record", "Unable to save your changes",
                      "Code:91: Input/output error (the connection to the database server was lost (terminating "
                      "connection due to administrator command))"},
                     {"Error attempting to CHANGE Record", "Unable to save your changes",
                      "Code:91: Input/output error (the connection", "to the database server was lost (terminating",
                      "connection due to administrator command))"}},
        LongLineCase{"BlankLinesAreFreeRows",
                     {"", "Error: the connection to the database server was lost", ""},
                     {"Error: the connection to the database server", "was lost"}},
        LongLineCase{"OneLongWordIsCutIntoPieces", {std::string(50, 'y'), "", ""}, {std::string(45, 'y'), "yyyyy"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShowMessage, EscapeAcknowledgesTheBoxLikeOk) {
    auto& screen = useRecordingScreen();
    screen.press(zeb::key::Esc);
    MessageLine1 = "told";
    ShowMessage();
    EXPECT_TRUE(screen.scriptEmpty()) << "one Escape closed the box";
    EXPECT_TRUE(MessageLine1.empty());
}

TEST(ShowMessage, BlanksAllLinesSoTheNextBoxStartsEmpty) {
    auto& screen = useRecordingScreen();
    // One Enter for each of the two boxes.
    screen.press(zeb::key::Enter).press(zeb::key::Enter);
    MessageLine1 = "first";
    MessageLine2 = "second";
    MessageLine3 = "third";
    ShowMessage();
    EXPECT_TRUE(MessageLine1.empty() && MessageLine2.empty() && MessageLine3.empty());

    MessageLine2 = "only the middle";
    ShowMessage();
    const ShownBox box = boxOnScreen(screen);
    EXPECT_EQ(box.lines[0], std::string(45, ' '));
    EXPECT_EQ(box.lines[1], zeb::centre("only the middle", 45));
    EXPECT_EQ(box.lines[2], std::string(45, ' '));
}

TEST(ShowMessage, WaitsForOkAndRestoresTheScreen) {
    auto& screen = useRecordingScreen();
    // Row 12, column 30 lies inside the area the centred box covers, so the 'u' comes back only if
    // closing restores the screen.
    zeb::screen().text(12, 30, "underneath", 0x07);
    screen.press('x').press(zeb::key::Tab).press(zeb::key::Enter);  // stray keys do not close it
    MessageLine1 = "hello";
    ShowMessage();
    // One wait for each scripted key: 'x' and Tab leave the box open, and Enter closes it.
    EXPECT_EQ(screen.waits().size(), 3u);
    EXPECT_EQ(zeb::screen().cell(12, 30).ch, 'u');
}

TEST(ReportFileError, ShowsNothingAfterASuccessfulOperation) {
    useRecordingScreen();  // an empty script: any wait would throw
    zeb::setStatus(zeb::Status::Ok);
    EXPECT_FALSE(ReportFileError("Record could not be ADDed"));
}

struct ReportCase {
    // Becomes the suffix of the test's name, so it must be unique and hold only letters and
    // digits.
    const char* name;
    zeb::Status status;
    std::string file;
    std::string message;
    std::string expectedStart;  // the text of the window, lines joined by '|'
};

class ReportFileErrorText : public testing::TestWithParam<ReportCase> {};

TEST_P(ReportFileErrorText, ShowsCauseFileAndStatus) {
    const ReportCase& c = GetParam();
    auto& screen = useRecordingScreen();
    screen.press(zeb::key::Enter);
    zeb::setStatus(c.status, c.file);
    EXPECT_TRUE(ReportFileError(c.message));
    const std::string shown = screen.allScreens();
    // Carried from one search to the next, so a line found only before the previous match counts
    // as missing; this checks the order as well as the text.
    std::size_t at = 0;
    std::string rest = c.expectedStart;
    while (!rest.empty()) {
        const std::size_t bar = rest.find('|');
        // Without a further '|', bar is npos and substr takes all that is left; rest then becomes
        // empty and ends the loop.
        const std::string line = rest.substr(0, bar);
        at = shown.find(line, at);
        EXPECT_NE(at, std::string::npos) << "missing or out of order: " << line << "\n" << shown;
        // Stops at the first failure, since a search starting at npos would report every later
        // line as missing too.
        if (at == std::string::npos) break;
        rest = bar == std::string::npos ? "" : rest.substr(bar + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportFileErrorText,
    testing::Values(
        ReportCase{"WithFile", zeb::Status::FileNotFound, "PROJECT", "Record could not be ADDed",
                   "Cause: Record could not be ADDed|File : PROJECT|Error: 2 - File not found"},
        ReportCase{"WithoutFile", zeb::Status::DuplicateKey, "", "File Access Error",
                   "Cause: File Access Error|Error: 40 - Creates duplicate key"}),
    [](const auto& info) { return std::string(info.param.name); });

// The text case above would not notice an extra File line between Cause and Error, so its absence
// is checked here.
TEST(ReportFileError, LeavesOutTheFileLineWhenNoFileIsNamed) {
    auto& screen = useRecordingScreen();
    screen.press(zeb::key::Enter);
    zeb::setStatus(zeb::Status::DuplicateKey);
    ReportFileError("File Access Error");
    EXPECT_EQ(screen.allScreens().find("File :"), std::string::npos);
}

TEST(ReportFileError, ShowsALongCauseWhole) {
    auto& screen = useRecordingScreen();
    screen.press(zeb::key::Enter);
    const std::string cause = "cannot connect to the database server postgresql://team:****@127.0.0.1:55432/dictionary: "
                              "connection to server at \"127.0.0.1\", port 55432 failed: Connection refused";
    zeb::setStatus(zeb::Status::IoError, "PROJECT", cause);
    ReportFileError("File could not be opened " + std::string(100, 'c'));
    std::string shown;  // the window's rows joined, so that wrapped words read on
    const auto& wait = screen.lastWait();
    for (int row = 1; row <= 25; ++row) shown += std::string(zeb::trim(wait.bytesAt(row, 4, 74))) + " ";
    for (const std::string_view word : {"cccc ", "File : PROJECT", "Error: 91 - Input/output error", "55432/dictionary:",
                                        "Connection refused)"})
        EXPECT_NE(shown.find(word), std::string::npos) << word << "\n" << shown;
}

}  // namespace
