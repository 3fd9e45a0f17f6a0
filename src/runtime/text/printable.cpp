/*
 * Copies text through piece by piece, rewriting what a terminal would act on as visible escapes.
 * ASCII bytes are settled directly; a byte from 0x80 up goes to utf8Sequence, whose length and
 * code point decide between copying and escaping.
 */
#include "runtime/text/printable.h"

#include <cstdint>

namespace zeb {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void appendHexEscape(std::string& out, std::string_view prefix, unsigned value, int digits) {
    out += prefix;
    // Takes the highest hex digit first: 0x1b with two digits gives 1 at shift 4, then b at shift
    // 0.
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

// The length of the UTF-8 sequence that starts at `at`, and its code point; 0 when the bytes
// there are not a valid sequence (overlong forms and surrogates included).
std::size_t utf8Sequence(std::string_view text, std::size_t at, std::uint32_t& codePoint) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length;
    std::uint32_t minimum;
    // Leads 0xC0 and 0xC1 could only begin overlong forms, so they are refused here.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, minimum = 0x80, codePoint = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, minimum = 0x800, codePoint = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, minimum = 0x10000, codePoint = lead & 0x07;
    else return 0;
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
    }
    // The minimum catches longer overlong forms: E0 80 80 decodes to 0, below 0x800.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += text[i++];
            continue;
        }
        if (c < 0x80) {
            switch (c) {
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                default: appendHexEscape(out, "\\x", c, 2);
            }
            ++i;
            continue;
        }
        std::uint32_t codePoint = 0;
        const std::size_t length = utf8Sequence(text, i, codePoint);
        if (length == 0) {
            appendHexEscape(out, "\\x", c, 2);
            // Only one byte is skipped, so a valid character right after a broken sequence is
            // still recognised: E2 41 becomes \xe2 followed by A.
            ++i;
        } else if (codePoint <= 0x9F) {
            appendHexEscape(out, "\\u", codePoint, 4);
            i += length;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

}  // namespace zeb
