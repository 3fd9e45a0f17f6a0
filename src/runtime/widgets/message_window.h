#pragma once
// The standard message window: a text in a framed window sized to it, centred on the screen,
// with an OK button. Lines end with line feed + carriage return (a plain line feed works too);
// a line too wide for the screen is wrapped between words. The window waits until the user
// acknowledges it (Enter, Escape, a click on OK, its hot letter O) and then restores the screen.
#include <string>
#include <string_view>
#include <vector>

namespace zeb {

void showMessageWindow(std::string_view text);

// The lines the window shows for a text, each at most `width` characters.
std::vector<std::string> messageLines(std::string_view text, std::size_t width);

}  // namespace zeb
