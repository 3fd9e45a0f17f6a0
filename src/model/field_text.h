#pragma once
// Texts written into the files' text fields and memos, which hold code page 437 characters: a
// text is written whole or refused with the reason, never cut short or changed.
#include <cstddef>
#include <string>
#include <string_view>

namespace zeb::model {

// Why the UTF-8 `text` cannot go into a field of `size` characters ("it holds characters that
// code page 437 lacks", "it is 45 characters long and the field holds 40"), or "" when it fits.
std::string misfit(std::string_view text, std::size_t size);

// Whether every character of the UTF-8 `text` has a code page 437 form.
bool inCodePage(std::string_view text);

}  // namespace zeb::model
