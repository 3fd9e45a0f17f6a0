#pragma once
// Moving field values between record buffers and SQLite: text as UTF-8 without trailing
// blanks (code page 437 in the buffer), dates and bytes as INTEGER, REAL as REAL, the packed
// decimal as its numeric value.
#include <sqlite3.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/status.h"
#include "runtime/records/field_values.h"
#include "runtime/records/layout.h"

namespace zeb::sqlite_codec {

// Binds the field's value from `record` to parameter `param`. Text that needs no conversion is
// bound in place, so `record` must stay unchanged until the statement is reset.
// InvalidRequest (and `why`) when a packed decimal holds bytes that are not a number.
Status bindField(sqlite3_stmt* st, int param, const FieldDecl& field, const std::byte* record, std::string& why);
Status bindMemo(sqlite3_stmt* st, int param, std::span<const std::byte> memo);

// Reads column `col` into the field of `record`. A value the field cannot hold (a number past
// its range, a NULL, text in a number column) is read as the field's nearest sound value: the
// limit of its range, zero or blank, and a date outside any day number as no date.
// LayoutInvalid (and `why`) only for a field of no known type.
// `exact` is cleared when the field cannot hold the stored text exactly (characters outside
// code page 437, more than fits, trailing blanks): writing the field back would change it.
Status readField(sqlite3_stmt* st, int col, const FieldDecl& field, std::byte* record, std::string& why, bool& exact);
// Appends the memo column's text to `out`, cut to `size` bytes and not padded; the bytes added.
// `exact` as for readField.
std::size_t appendMemoText(sqlite3_stmt* st, int col, std::size_t size, std::vector<std::byte>& out, bool& exact);

// Text kept as another tool stored it: the column's UTF-8, and binding it again in place (so
// `utf8` must stay unchanged until the statement is reset).
std::string_view storedText(sqlite3_stmt* st, int col);
Status bindStoredText(sqlite3_stmt* st, int param, std::string_view utf8);
// A value as stored, of its own kind, bound in place (so `value` must stay unchanged until the
// statement is reset).
Status bindStoredValue(sqlite3_stmt* st, int param, const field_values::StoredValue& value);

// Reads a row's field columns (1 to the number of fields) into a record, as readField does
// field by field. The fields are grouped by type once, so that each row runs one short loop per
// type instead of choosing the conversion field by field: that choice, a jump the processor
// mispredicts, was the largest cost of a scan outside SQLite.
class RowReader {
public:
    explicit RowReader(const RecordLayout& layout);
    // As readField; `exact` is cleared when any field cannot hold its stored text exactly.
    Status read(sqlite3_stmt* st, std::byte* record, std::string& why, bool& exact) const;

private:
    struct Column {
        int col;
        const FieldDecl* field;
    };
    std::size_t recordSize_;
    std::vector<Column> texts_, reals_, dates_, others_;
};

}  // namespace zeb::sqlite_codec
