/*
 * Looks through a text once for a byte that JSON must escape or that is not plain ASCII, and picks
 * between a straight copy and the library.
 */
#include "commands/json_text.h"

#include <nlohmann/json.hpp>

namespace zeb::commands {
namespace {

bool needsNoEscape(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') return false;
    }
    return true;
}

}  // namespace

void appendJsonText(std::string& out, std::string_view text) {
    if (needsNoEscape(text)) {
        out += '"';
        out += text;
        out += '"';
        return;
    }
    out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace zeb::commands
