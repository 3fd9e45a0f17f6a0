/*
 * Shows the three shared MessageLine texts centred in a box and waits there until the user
 * acknowledges them. Callers fill the lines beforehand.
 */
#include <string>

#include "runtime/screen/window.h"
#include "runtime/text/strings.h"
#include "shell/message_dialogs.h"

namespace {

constexpr std::uint8_t kFrameTop = 0x70;
constexpr std::uint8_t kFrame = 0x74;

}  // namespace

void ShowMessage() {
    std::string lines[] = {zeb::centre(MessageLine1, kMessageLineWidth), zeb::centre(MessageLine2, kMessageLineWidth),
                           zeb::centre(MessageLine3, kMessageLineWidth)};

    zeb::Window box(9, 53, zeb::Placement::centred());
    box.blockFrame(zeb::Window::FrameTop::UpperHalfBlocks, kFrameTop, kFrame);
    for (int i = 0; i < 3; ++i) box.displayOnly(3 + i, 5, "@s45", zeb::stringField(lines[i]));
    const int ok = box.button(7, 24, "  &Ok  ", zeb::key::Enter);
    box.bindKey(ok, zeb::key::Esc);  // Escape acknowledges too, as in the file-error window

    box.open();
    box.display();
    // Whatever else accept() returns is ignored; only the Ok button ends the wait.
    while (box.accept() != ok) {
    }
    // Cleared so that a line the next caller leaves unset shows no old text.
    MessageLine1.clear();
    MessageLine2.clear();
    MessageLine3.clear();
    box.close();
}
