#pragma once
// The window of the project lists (the project list of step 1 and the project picker of
// step 2): the whole screen, the list of projects in a box, the highlighted project's dates,
// milestone and comments beside and below it, and the buttons Add, Update, Remove and Exit
// (Escape).
#include "runtime/records/record_file.h"
#include "runtime/lists/list_source.h"
#include "runtime/screen/window.h"

struct ProjectListWindow {
    // The list over `lines` with its three heading rows; the details on the buffers of
    // `projects`.
    ProjectListWindow(zeb::ListSource& lines, zeb::RecordFile& projects);

    zeb::Window window{25, 80, zeb::Placement::at(1, 1)};
    // The control numbers.
    int list = 0;
    int firstDetail = 0;  // the dates, the milestone and the comments: firstDetail..lastDetail
    int lastDetail = 0;
    int add = 0;
    int update = 0;
    int remove = 0;
    int exit = 0;
};
