#pragma once
// The program's two message dialogs: the three-line message box and the file-error report.
#include <cstddef>
#include <string_view>

#include "shell/message_lines.h"

// The width of a message line.
inline constexpr std::size_t kMessageLineWidth = 45;

// Shows MessageLine1..3, each centred in 45 characters, and waits for OK; then blanks all three.
// When a line is longer, every line is wrapped between words and the box grows to show it all.
void ShowMessage();

// Tells the user that a record they tried to hold is kept by an earlier connection of their own
// station (its network went and came back) until the server ends it, not by another user.
void ShowHeldByEarlierSession();

// Shows the cause, the file and the status of the last failed file operation in the standard
// message window and returns true; returns false, showing nothing, when that status is 0.
bool ReportFileError(std::string_view message);
