#include "pickers/project_list_window.h"

#include "model/records.h"

ProjectListWindow::ProjectListWindow(zeb::ListSource& lines, zeb::RecordFile& projects) {
    zeb::Window& w = window;
    w.text(1, 23, "Project Development Software Screen");
    // The tee meets the heading rule; the T-up stands below the column separator.
    w.box(3, 3, 14, 54, zeb::BoxTees{.leftRows = {6}, .bottomCols = {10}, .topCols = {}});
    list = w.list(4, 4, 10, 50, lines, 3);
    w.text(6, 61, "Project Date ");
    firstDetail = w.displayOnly(7, 62, "@d2", zeb::fieldOf(projects, ProjectField::DATE_OF_PROJECT));
    w.text(9, 60, "Date completed ");
    w.displayOnly(10, 63, "@d2", zeb::fieldOf(projects, ProjectField::DATE_COMPLETED));
    w.text(16, 4, "Project Milestone:");
    w.displayOnly(16, 22, "@s40", zeb::fieldOf(projects, ProjectField::PROJECT_MILES));
    w.text(17, 4, "Comments:");
    // It shows the highlighted project's comments: they scroll, but typing has no place here.
    lastDetail = w.readOnlyTextBox(17, 13, 5, 60, zeb::memoOf(projects));
    add = w.button(23, 11, "  &Add  |");
    update = w.button(23, 25, "  &Update  |");
    remove = w.button(23, 39, "  &Remove  |");
    exit = w.button(23, 63, "  E&xit  |", zeb::key::Esc);
}
