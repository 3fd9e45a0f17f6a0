#pragma once
// Moving field values between record buffers and SQLite: text as UTF-8 without trailing
// blanks (code page 437 in the buffer), dates and bytes as INTEGER, REAL as REAL, the packed
// decimal as its numeric value.
#include <sqlite3.h>

#include <cstddef>
#include <span>
#include <string>

#include "runtime/core/status.h"
#include "runtime/records/layout.h"

namespace zeb::sqlite_codec {

// Binds the field's value from `record` to parameter `param`. Text that needs no conversion is
// bound in place, so `record` must stay unchanged until the statement is reset.
// InvalidRequest (and `why`) when a packed decimal holds bytes that are not a number.
Status bindField(sqlite3_stmt* st, int param, const FieldDecl& field, const std::byte* record, std::string& why);
Status bindMemo(sqlite3_stmt* st, int param, std::span<const std::byte> memo);

// Reads column `col` into the field of `record`; LayoutInvalid (and `why`) when a stored number
// does not fit its field.
Status readField(sqlite3_stmt* st, int col, const FieldDecl& field, std::byte* record, std::string& why);
// Reads the memo column's text into `memo`, cut to its size and not padded; the bytes written.
std::size_t readMemoText(sqlite3_stmt* st, int col, std::span<std::byte> memo);

}  // namespace zeb::sqlite_codec
