// The project picker of step 2: the project list's window under its own title, and its
// controls in window order.
#include <gtest/gtest.h>

#include "support/picker_files.h"
#include "runtime/text/strings.h"
#include "structures/select_project_for_structures.h"

namespace zeb::test {
namespace {

// Runs the project picker against a scripted user and checks what it draws and where the focus
// goes. Each test seeds projects, queues key presses and checks, and only then calls
// SelectProjectForStructures, which uses up the script as it waits for input. An empty script
// afterwards shows that every queued step ran.
const std::string kBar = "\xB3";

class ProjectPicker : public PickerFiles {
protected:
    // Project 7 has its dates, milestone and comments filled in, while project 12 is added with
    // only a number and a name, so moving the highlight between them shows whether the details
    // follow it.
    void seedDetailed() {
        auto s = station();
        s->clear();
        s->buf.PROJECT_NO = 7;
        setText(s->buf.PROJECT_NAME, "Stores");
        s->buf.DATE_OF_PROJECT = day(2024, 3, 15);
        s->buf.DATE_COMPLETED = day(2025, 1, 31);
        setText(s->buf.PROJECT_MILES, "Design");
        setText(s->buf.PROJECT_TEXT, "stock notes");
        ASSERT_EQ((*s)->add(), Status::Ok);
        ASSERT_EQ(addProject(*s, 12, "Payroll with a name that runs on beyond the fifty columns of the list"), Status::Ok);
        (*s)->close();
    }
};

TEST_F(ProjectPicker, ShowsTheProjectListUnderItsTitleWithTheHighlightedProjectsDetails) {
    seedDetailed();
    ui->then([&] {
          const auto& w = ui->lastWait();
          EXPECT_EQ(w.bytesAt(1, 23, 35), "Project Development Software Screen");
          EXPECT_EQ(w.bytesAt(2, 23, 35), "Select Project to update Structures");
          EXPECT_EQ(w.bytesAt(4, 4, 50), fit("         Project", 50));
          EXPECT_EQ(w.bytesAt(5, 4, 50), fit(" No      Name", 50));
          // The junction after six dashes falls on screen column 4 + 6 = 10, in line with the bar
          // of the rows below and the bottom junction at row 14.
          EXPECT_EQ(w.bytesAt(6, 4, 50), std::string(6, '\xC4') + '\xC2' + std::string(43, '\xC4'));
          EXPECT_EQ(w.bytesAt(7, 4, 50), fit("    7 " + kBar + " Stores", 50));
          // Number, bar and space take 8 of the 50 columns, so the name is cut after 42
          // characters, at "beyond th".
          EXPECT_EQ(w.bytesAt(8, 4, 50), "   12 " + kBar + " Payroll with a name that runs on beyond th");
          EXPECT_EQ(w.cell(3, 3).ch, 0xDA);
          EXPECT_EQ(w.cell(6, 3).ch, 0xC3);
          EXPECT_EQ(w.cell(14, 10).ch, 0xC1);
          EXPECT_EQ(w.cell(14, 54).ch, 0xD9);
          EXPECT_EQ(w.bytesAt(6, 61, 13), "Project Date ");
          EXPECT_EQ(w.bytesAt(7, 62, 10), "03/15/2024");
          EXPECT_EQ(w.bytesAt(9, 60, 15), "Date completed ");
          EXPECT_EQ(w.bytesAt(10, 63, 10), "01/31/2025");
          EXPECT_EQ(w.bytesAt(16, 4, 18), "Project Milestone:");
          EXPECT_EQ(w.bytesAt(16, 22, 7), "Design ");
          EXPECT_EQ(w.bytesAt(17, 4, 9), "Comments:");
          EXPECT_EQ(w.bytesAt(17, 13, 11), "stock notes");
          EXPECT_EQ(w.bytesAt(23, 11, 7), "  Add  ");
          EXPECT_EQ(w.bytesAt(23, 25, 10), "  Update  ");
          EXPECT_EQ(w.bytesAt(23, 39, 10), "  Remove  ");
          EXPECT_EQ(w.bytesAt(23, 63, 8), "  Exit  ");
      })
        .press(key::Down)
        .then([&] { EXPECT_EQ(ui->lastWait().bytesAt(7, 62, 10), "          ") << "project 12 has no date"; })
        .press(key::Esc);
    SelectProjectForStructures();
    EXPECT_TRUE(ui->scriptEmpty());
}

TEST_F(ProjectPicker, TabGoesFromTheListToTheCommentsAndTheFourButtonsInTurn) {
    seed({{1, "Payroll"}});
    // The button stops lie inside the captions: Add is drawn from column 11 with its A at 13, Exit
    // from 63 with its x at 66.
    tabThrough({{17, 13}, {23, 13}, {23, 27}, {23, 41}, {23, 66}});  // Enter on Exit leaves
    SelectProjectForStructures();
    EXPECT_TRUE(ui->scriptEmpty());
    // Leaving through Exit must not go on to the structures of the highlighted project.
    EXPECT_FALSE(ui->showed("Update Child Structures of Parent Project"));
}

}  // namespace
}  // namespace zeb::test
