// The terminal's key parser on any input: only known keys come out, a paste's frame and line
// breaks come in the order a paste has them, nothing stays pending once the escape delay runs
// out, and the same input gives the same keys.
//
// The bytes are the parser's input, one character each, except: 0xFE is the escape delay
// running out, and 0xF0..0xFD start a character beyond 0xFF made of its low four bits and the
// next two bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "runtime/screen/key_parser.h"
#include "runtime/screen/keys.h"

namespace {

using zeb::KeyCode;
namespace key = zeb::key;

constexpr std::uint8_t kExpire = 0xFE;
constexpr std::uint8_t kWideFirst = 0xF0;

bool known(KeyCode code) {
    if (code >= 0x01 && code <= 0xFF) return true;  // a character, as its code page 437 byte
    if (code >= key::Esc && code <= key::End) return true;
    if (code >= key::F1 && code <= key::F12) return true;
    if (code >= key::AltA && code < key::AltA + 26) return true;
    return code == key::PasteStart || code == key::PasteEnd || code == key::PasteBreak || code == key::NotStorable;
}

std::vector<KeyCode> parse(const std::uint8_t* data, std::size_t size) {
    zeb::KeyParser parser;
    std::vector<zeb::KeyEvent> out;
    std::vector<KeyCode> keys;
    bool inPaste = false;
    for (std::size_t i = 0; i < size; ++i) {
        out.clear();
        if (data[i] == kExpire) {
            parser.expire(out);
            if (parser.pending()) std::abort();
        } else if (data[i] >= kWideFirst && data[i] < kExpire && i + 2 < size) {
            const char32_t ch = (char32_t{data[i] & 0x0Fu} << 16) | (char32_t{data[i + 1]} << 8) | data[i + 2];
            i += 2;
            parser.feed(ch, out);
        } else {
            parser.feed(data[i], out);
        }
        for (const zeb::KeyEvent& e : out) {
            if (!known(e.code) || e.row != 0 || e.col != 0) std::abort();
            if (e.code == key::PasteStart) inPaste = true;
            else if (e.code == key::PasteEnd) {
                if (!inPaste) std::abort();  // an end with no start
                inPaste = false;
            } else if (e.code == key::PasteBreak && !inPaste) std::abort();
            keys.push_back(e.code);
        }
        if (parser.inPaste() != inPaste) std::abort();
    }
    out.clear();
    parser.expire(out);
    if (parser.pending()) std::abort();
    for (const zeb::KeyEvent& e : out) keys.push_back(e.code);
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (parse(data, size) != parse(data, size)) std::abort();
    return 0;
}
