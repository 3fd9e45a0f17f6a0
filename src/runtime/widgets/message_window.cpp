/*
 * Breaks a text into lines that fit the screen, sizes a framed window to the widest line and the
 * line count, then handles events until OK or Escape. Splitting at line feeds comes first and
 * wrapping second, so the window code only measures and draws finished lines; those beyond the
 * screen's height are dropped.
 */
#include "runtime/widgets/message_window.h"

#include <algorithm>

#include "runtime/screen/screen.h"
#include "runtime/screen/window.h"

namespace zeb {

namespace {
constexpr std::string_view kOkLabel = "  &OK  ";
constexpr int kOkWidth = 6;    // the label as shown
constexpr int kMargin = 3;     // frame and two blanks on each side of the text
constexpr int kMinWidth = kOkWidth + 2 * kMargin;

void wrapInto(std::string_view line, std::size_t width, std::vector<std::string>& out) {
    while (line.size() > width) {
        // The search includes index `width`, so a word ending exactly at the limit stays whole: at
        // width 5, "hello world" gives "hello" and "world".
        std::size_t cut = line.rfind(' ', width);
        if (cut == std::string_view::npos || cut == 0) cut = width;  // one long word: cut it
        out.emplace_back(line.substr(0, cut));
        line.remove_prefix(cut);
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    }
    out.emplace_back(line);
}
}  // namespace

std::vector<std::string> messageLines(std::string_view text, std::size_t width) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string line(text.substr(0, end));
        std::erase(line, '\r');  // the carriage return after each line feed, or a stray one
        wrapInto(line, width, lines);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
        // Without this a text ending in line feed and carriage return would give one more, empty
        // line.
        if (!text.empty() && text.front() == '\r') text.remove_prefix(1);
    }
    return lines;
}

void showMessageWindow(std::string_view text) {
    Screen& s = screen();
    const auto textWidth = static_cast<std::size_t>(s.cols() - 2 * kMargin);
    std::vector<std::string> lines = messageLines(text, textWidth);
    const int maxLines = s.lines() - 5;  // frame, blank rows above and below the text, button
    if (static_cast<int>(lines.size()) > maxLines) lines.resize(static_cast<std::size_t>(maxLines));

    std::size_t widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, line.size());
    const int width = std::max(kMinWidth, static_cast<int>(widest) + 2 * kMargin);
    // Two lines give height 7: text on rows 3 and 4, the button on 6, the frame on 1 and 7.
    const int height = static_cast<int>(lines.size()) + 5;

    Window w(height, width);
    w.doubleBox(1, 1, height, width);
    for (std::size_t i = 0; i < lines.size(); ++i) w.text(3 + static_cast<int>(i), kMargin + 1, lines[i]);
    const int ok = w.button(height - 1, (width - kOkWidth) / 2 + 1, kOkLabel, key::Enter);

    w.open();
    for (;;) {
        if (w.handleOneEvent() == ok) break;
        if (s.lastKey() == key::Esc) break;
    }
    w.close();
}

}  // namespace zeb
