#include <string>
#include <vector>

#include "runtime/screen/screen.h"
#include "runtime/screen/window.h"
#include "runtime/text/strings.h"
#include "runtime/widgets/message_window.h"
#include "shell/message_dialogs.h"

namespace {

constexpr std::uint8_t kFrameTop = 0x70;
constexpr std::uint8_t kFrame = 0x74;
constexpr int kFixedRows = 3;   // the box's text lines when every line fits
constexpr int kAroundText = 6;  // frame, the blank rows around the text, the button row

// The rows the box shows: the three lines as they are when each fits its 45 characters; else
// every line wrapped between words, so that a long cause is read whole, on as many rows as it
// needs (at least three, the blank lines left out as free), each centred.
std::vector<std::string> boxRows(int maxRows) {
    const std::string* given[] = {&MessageLine1, &MessageLine2, &MessageLine3};
    bool fits = true;
    for (const std::string* line : given) fits = fits && zeb::trim(*line).size() <= kMessageLineWidth;
    std::vector<std::string> rows;
    for (const std::string* line : given) {
        if (fits) {
            rows.push_back(*line);
            continue;
        }
        const std::string_view text = zeb::trim(*line);
        if (text.empty()) continue;
        for (std::string& piece : zeb::messageLines(text, kMessageLineWidth)) rows.push_back(std::move(piece));
    }
    if (static_cast<int>(rows.size()) > maxRows) rows.resize(static_cast<std::size_t>(maxRows));
    while (rows.size() < kFixedRows) rows.emplace_back();
    for (std::string& row : rows) row = zeb::centre(row, kMessageLineWidth);
    return rows;
}

}  // namespace

void ShowMessage() {
    std::vector<std::string> rows = boxRows(zeb::screen().lines() - kAroundText);
    const int height = static_cast<int>(rows.size()) + kAroundText;

    zeb::Window box(height, 53, zeb::Placement::centred());
    box.blockFrame(zeb::Window::FrameTop::UpperHalfBlocks, kFrameTop, kFrame);
    for (std::size_t i = 0; i < rows.size(); ++i)
        box.displayOnly(3 + static_cast<int>(i), 5, "@s45", zeb::stringField(rows[i]));
    const int ok = box.button(height - 2, 24, "  &Ok  ", zeb::key::Enter);
    box.bindKey(ok, zeb::key::Esc);  // Escape acknowledges too, as in the file-error window

    box.open();
    box.display();
    while (box.accept() != ok) {
    }
    MessageLine1.clear();
    MessageLine2.clear();
    MessageLine3.clear();
    box.close();
}

void ShowHeldByEarlierSession() {
    MessageLine1 = "This entry is held by this station's own";
    MessageLine2 = "earlier connection, which the server ends";
    MessageLine3 = "within about 30 seconds. Try again then.";
    ShowMessage();
}
