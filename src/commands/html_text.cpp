/*
 * Escapes text for HTML by looking up each byte in a table and copying the stretches between
 * special characters in one piece.
 */
#include "commands/html_text.h"

#include <array>

namespace zeb::commands {

void appendHtml(std::string& out, std::string_view text) {
    // Most texts need no entity at all: runs of plain characters are copied whole.
    static const auto kPlain = [] {
        std::array<bool, 256> plain{};
        // Bytes from 0x80 up count as plain, so UTF-8 sequences pass through unchanged.
        for (int c = 0; c < 256; ++c) plain[static_cast<std::size_t>(c)] = c >= 0x20 && c != 0x7f;
        for (const char c : {'&', '<', '>', '"', '\''}) plain[static_cast<unsigned char>(c)] = false;
        plain['\n'] = true;
        return plain;
    }();
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (kPlain[static_cast<unsigned char>(c)]) continue;
        // Copies the plain run before this character and starts the next one after it. For "a<b"
        // this appends "a", then the entity, and the final append adds "b".
        out.append(text, run, i - run);
        run = i + 1;
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            // Control characters other than the line feed, such as tab and carriage return, become
            // a blank.
            default: out += ' ';
        }
    }
    out.append(text, run, std::string_view::npos);
}

std::string htmlText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendHtml(out, text);
    return out;
}

}  // namespace zeb::commands
