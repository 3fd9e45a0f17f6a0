#pragma once
// The program's two message dialogs: the three-line message box and the file-error report.
#include <cstddef>
#include <string_view>

#include "shell/message_lines.h"

// The width of a message line: longer texts are cut to it.
inline constexpr std::size_t kMessageLineWidth = 45;

// Shows MessageLine1..3, each centred in 45 characters, and waits for OK; then blanks all three.
void ShowMessage();

// Shows the cause, the file and the status of the last failed file operation in the standard
// message window and returns true; returns false, showing nothing, when that status is 0.
bool ReportFileError(std::string_view message);
