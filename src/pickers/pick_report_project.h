#pragma once
// The project a dictionary report is printed for: a list of every project by number and name.
// The answer is the PROJECT buffer itself: the chosen project after Select (or Enter, or a
// double click on a line); a cleared buffer and memo after Cancel or when there is no project,
// for which the report goes on as project 0 with a blank name. Nothing is maintained here: the
// Insert, Change and Delete buttons are shown and do nothing.
void PickReportProject();
