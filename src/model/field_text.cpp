/*
 * Tests whether a text survives conversion to code page 437 and back unchanged; misfit adds a
 * length check on the converted bytes, so a two-byte UTF-8 é counts once.
 */
#include "model/field_text.h"

#include "runtime/core/cp437.h"

namespace zeb::model {

bool inCodePage(std::string_view text) { return cp437::toUtf8(cp437::fromUtf8(text)) == text; }

std::string misfit(std::string_view text, std::size_t size) {
    const std::string bytes = cp437::fromUtf8(text);
    if (!inCodePage(text)) return "it holds characters that code page 437 lacks";
    if (bytes.size() > size)
        return "it is " + std::to_string(bytes.size()) + " characters long and the field holds " + std::to_string(size);
    return "";
}

}  // namespace zeb::model
