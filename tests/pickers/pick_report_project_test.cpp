// The project picker of the dictionary reports, and what the reports make of its answer.
#include <gtest/gtest.h>

#include <string>

#include "support/dictionary_report_files.h"
#include "reports/dictionary_reports.h"
#include "reports/full_package_listing.h"
#include "pickers/pick_report_project.h"
#include "shell/message_lines.h"

namespace zeb::test {
namespace {

// Runs the project picker, and the reports that call it, against a scripted screen. A test seeds
// the files, queues its keys and screen checks on the recording backend, and only then calls the
// procedure, which uses up the script as it waits for input. The answer comes back in the global
// project buffer, where a cleared record stands for no choice. An empty script afterwards shows
// that the procedure waited as often as expected and did not return early. The fixture's helper
// tells a cleared buffer by its number, name and memo text together.
class ReportPicker : public DictionaryReportFiles {
protected:
    bool cleared() const {
        return PRO.PROJECT_NO == 0 && clip(text(PRO.PROJECT_NAME)).empty() && clip(text(PRO.PROJECT_TEXT)).empty();
    }
};

TEST_F(ReportPicker, ListsEveryProjectByNumberAndNameAboveItsFiveButtons) {
    seedDictionary();
    // The check is queued before the picker is called and runs while it waits, so the list is
    // still on the screen. Enter follows it in the script and ends the picker.
    ui->then([&] {
          const auto& w = ui->lastWait();
          const int row = w.rowOf("    1 B\x81rgerb\x81ro Gr\x81nau");
          // rowOf gives 0 for text that is not on the screen, so stop here before positions are
          // reckoned from it.
          ASSERT_GT(row, 0);
          const int col = w.colOf(row, "    1 ");
          EXPECT_EQ(w.bytesAt(row + 1, col, 40), fit("    2 Nachbarprojekt", 40));
          EXPECT_EQ(w.bytesAt(row + 2, col, 40), fit("    3 Nur eine Struktur", 40));
          // The line after the third project is blank: the list holds nothing beyond the three
          // seeded ones.
          EXPECT_EQ(w.bytesAt(row + 3, col, 40), std::string(40, ' '));
          // The window's top edge two lines above the list, its buttons below it.
          EXPECT_EQ(w.cell(row - 2, col - 3).ch, 0xDB);
          EXPECT_EQ(w.bytesAt(row + 17, col + 4, 8), " Insert ");
          EXPECT_EQ(w.bytesAt(row + 17, col + 15, 8), " Change ");
          EXPECT_EQ(w.bytesAt(row + 17, col + 26, 8), " Delete ");
          EXPECT_EQ(w.bytesAt(row + 20, col + 9, 8), " Select ");
          EXPECT_EQ(w.bytesAt(row + 20, col + 22, 8), " Cancel ");
      })
        .press(key::Enter);
    PickReportProject();
    EXPECT_TRUE(ui->scriptEmpty());
    // Enter without a cursor key takes the first line, so the highlight starts on project 1.
    EXPECT_EQ(PRO.PROJECT_NO, 1);
}

struct Choice {
    const char* what;
    // A plain function pointer, so the lambdas below capture nothing and get the backend as their
    // argument.
    void (*keys)(RecordingBackend&);
    double project;  // left in the buffer
};

// GoogleTest finds this by its name and prints the case's description in place of the raw bytes of
// the struct.
void PrintTo(const Choice& c, std::ostream* os) { *os << c.what; }

class ChoosingAProject : public ReportPicker, public ::testing::WithParamInterface<Choice> {};

TEST_P(ChoosingAProject, LeavesItInTheBufferAndChangesNothing) {
    seedDictionary();
    const Choice& c = GetParam();
    c.keys(*ui);
    PickReportProject();
    EXPECT_TRUE(ui->scriptEmpty());
    EXPECT_EQ(PRO.PROJECT_NO, c.project);
    // The file must still hold the same three projects, whichever keys were pressed.
    EXPECT_EQ(numbers(), (std::vector<double>{1, 2, 3}));
}

// The highlight starts on project 1, so one Down gives 2 and two give 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChoosingAProject,
    ::testing::Values(
        Choice{"Enter on a line", [](RecordingBackend& ui) { ui.press(key::Down).press(key::Enter); }, 2},
        Choice{"the Select button", [](RecordingBackend& ui) { ui.press(key::Down).press(key::Down).press(key::alt('s')); }, 3},
        Choice{"a double click on a line",
               [](RecordingBackend& ui) {
                   // The line's position is known only once the picker has drawn its list, so the
                   // click is worked out during the wait.
                   ui.then([&ui] {
                       const auto& w = ui.lastWait();
                       const int row = w.rowOf("    3 Nur eine Struktur");
                       // The number and its blank take the first six columns, so an offset of 8
                       // lands inside the name.
                       ui.doubleClick(row, w.colOf(row, "    3 ") + 8);
                   });
               },
               3},
        Choice{"Insert, Change and Delete, which do nothing",
               [](RecordingBackend& ui) {
                   // No cursor key is pressed, so project 1 stays highlighted. If one of these
                   // keys closed the picker, the rest would stay in the script and fail the test.
                   ui.press(key::Insert).press(key::alt('c')).press(key::Delete).press(key::alt('i'));
                   ui.press(key::alt('d')).press(key::Tab).press(key::Enter);  // Select
               },
               1}));

TEST_F(ReportPicker, CancelLeavesAClearedProjectNotTheOneBefore) {
    seedDictionary();
    // Project 2 is put in the buffer first, so that a picker which merely left the buffer alone on
    // Cancel would be caught.
    loadProject(2);
    ASSERT_EQ(PRO.PROJECT_NO, 2);
    ui->press(key::Esc);
    PickReportProject();
    EXPECT_TRUE(ui->scriptEmpty());
    EXPECT_TRUE(cleared());
}

TEST_F(ReportPicker, WithoutProjectsItReturnsAtOnceWithAClearedProject) {
    // Nothing is seeded, and the leftovers fill the three fields that cleared() looks at.
    PRO.PROJECT_NO = 5;
    setText(PRO.PROJECT_NAME, "Left over");
    setText(PRO.PROJECT_TEXT, "memo");
    PickReportProject();  // no key: it never waits
    EXPECT_TRUE(ui->waits().empty());
    EXPECT_TRUE(cleared());
}

// After Cancel, or with no project on file, the report goes on for project 0 under a blank
// name: here the structure left behind by a deleted project 0.
TEST_F(ReportPicker, CancelReportsProjectZeroUnderABlankName) {
    seedDictionary();
    ui->press(key::Esc);  // Cancel in the picker
    // The script follows the order in which the report asks: picker, file name, run, then Escape
    // at the end.
    chooseFile(*ui, "structures.txt");
    letRun(*ui, 20);
    ui->press(key::Esc);
    ReportStructuresByProject();
    EXPECT_TRUE(ui->scriptEmpty());
    const std::string report = readFile(dir / "structures.txt");
    // Nothing follows the dash in the heading, as the name is blank, and the number 0 is set
    // right-aligned.
    EXPECT_NE(report.find("\nData Dictionary -\n\nProject No:     0  Structure  :Verwaist\n"), std::string::npos) << report;
    EXPECT_EQ(report.find("Adressen"), std::string::npos);
}

TEST_F(ReportPicker, AnEmptyProjectFileReportsProjectZero) {
    // Two keys but no project: the key of project 0 must be printed and that of project 1 left
    // out.
    seedKeys({{0, "Verwaist", "ByNothing", "", "", "", "", ""}, {1, "Adressen", "ByCity", "", "", "", "", ""}});
    chooseFile(*ui, "keys.txt");  // the picker asks nothing
    letRun(*ui, 20);
    ui->press(key::Esc);
    ReportKeysByStructure();
    EXPECT_TRUE(ui->scriptEmpty());
    const std::string report = readFile(dir / "keys.txt");
    EXPECT_NE(report.find("\nData Dictionary -\n\nProject No:     0  Structure: Verwaist\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Key/Index Name:ByNothing"), std::string::npos);
    EXPECT_EQ(report.find("ByCity"), std::string::npos);
}

TEST_F(ReportPicker, FullPackageListingIsNotYetDefined) {
    ui->then([&] {
          const auto& w = ui->lastWait();
          const int row = w.rowOf("Procedure Not Yet Defined");
          ASSERT_GT(row, 0);
          // Lines 1 and 3 of the message are empty.
          const int col = w.colOf(row, "Procedure Not Yet Defined");
          // 25 is the length of the message text, so the blank stretch checked is exactly as wide
          // as the text.
          EXPECT_EQ(w.bytesAt(row - 1, col, 25), std::string(25, ' '));
          EXPECT_EQ(w.bytesAt(row + 1, col, 25), std::string(25, ' '));
      })
        .press(key::Enter);
    FullPackageListing();
    EXPECT_TRUE(ui->scriptEmpty());
    // The message line must be empty again afterwards, or its text could turn up in a later
    // message.
    EXPECT_TRUE(MessageLine2.empty());
}

}  // namespace
}  // namespace zeb::test
