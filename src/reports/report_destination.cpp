/*
 * Shows the destination dialog and keeps its answer in the global ReportDestination. The loop
 * handles one accepted control at a time and stores a port, SCREEN or a file name as soon as it is
 * entered, so Ok merely closes the window. Cancel is stored as a destination too, replacing
 * whatever was chosen before it.
 */
#include "reports/report_destination.h"

#include <cstring>
#include <string_view>

#include "model/records.h"
#include "runtime/reports/report_layout.h"
#include "runtime/screen/screen.h"
#include "runtime/screen/window.h"

char ReportDestination[kReportDestinationSize];

namespace {

// Blank at program start, like every other text variable of the program.
struct BlankAtStart {
    // All 64 bytes become blanks with no terminating zero, so the array must be read by its size,
    // not as a C string.
    BlankAtStart() { std::memset(ReportDestination, ' ', sizeof ReportDestination); }
} blankAtStart;

constexpr std::uint8_t kFrameTop = 0x70;

}  // namespace

void ChooseReportDestination() {
    // Six characters hold the longest option, SCREEN; shorter ones are padded with blanks.
    char choice[6];
    char fileName[kReportDestinationSize];
    setText(choice, "");
    setText(fileName, "");

    zeb::Window window(12, 48);
    window.blockFrame(zeb::Window::FrameTop::FullBlocks, kFrameTop);
    window.box(2, 3, 6, 46);
    window.text(2, 5, "Destination:");  // after the box, so that it interrupts the box's top edge
    const int destination = window.optionGroup(zeb::stringField(choice), {
        {3, 6, "LPT1"}, {3, 16, "LPT2"}, {3, 26, "LPT3"}, {3, 36, "LPT4"},
        {4, 6, "COM1"}, {4, 16, "COM2"}, {4, 26, "COM3"}, {4, 36, "COM4"},
        {5, 6, "FILE"}, {5, 16, "SCREEN"},
    });
    window.text(8, 4, "Filename:");
    const int fileEntry = window.entry(8, 14, "@s32", zeb::stringField(fileName), zeb::EntryWidth::Field);
    const int ok = window.button(10, 13, "  &Ok  |", zeb::key::Enter);
    const int cancel = window.button(10, 26, "  &Cancel  |", zeb::key::Esc);

    window.open();
    for (;;) {
        const int field = window.accept();
        if (field == destination && zeb::screen().lastKey() == zeb::key::Enter) {
            // Enter is Ok wherever the cursor is; space chooses the radio under it.
            break;
        } else if (field == destination) {
            // The padding is why FILE is compared with two blanks after it. The word itself is not
            // stored: it leads to the name entry, whose text becomes the destination once
            // accepted.
            if (text(choice) == std::string_view{"FILE  "}) {
                window.enable(fileEntry);
                window.select(fileEntry);
            } else {
                // A port or SCREEN needs no file name. LPT1, for example, is stored as those four
                // characters and 60 blanks.
                window.disable(fileEntry);
                setText(ReportDestination, text(choice));
            }
        } else if (field == fileEntry) {
            setText(ReportDestination, text(fileName));
        } else if (field == ok) {
            break;
        } else if (field == cancel) {
            setText(ReportDestination, "CANCEL");
            break;
        }
    }
    window.close();
}
