#pragma once
// Where a report goes: "CANCEL", "SCREEN", a port name ("LPT1".."LPT4", "COM1".."COM4") or a
// file name, blank padded to 64 characters. The destination dialog sets it; a report then
// replaces it with the name of the file the viewer is to show, or with blanks after printing
// to a port, so that the viewer shows nothing.
#include <cstddef>

inline constexpr std::size_t kReportDestinationSize = 64;
extern char ReportDestination[kReportDestinationSize];

// The small modal dialog in which the user picks a port, a file, the screen, or cancels. It
// changes ReportDestination only when the user makes a choice, so a destination left over from
// an earlier report stays when the user presses Ok at once.
void ChooseReportDestination();
