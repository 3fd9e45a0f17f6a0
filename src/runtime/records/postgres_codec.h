#pragma once
// Field values as text parameters and text results of the PostgreSQL driver, in the stored
// forms of field_values.h.
#include <libpq-fe.h>

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "runtime/core/status.h"
#include "runtime/records/field_values.h"
#include "runtime/records/layout.h"
#include "runtime/records/record_file.h"

namespace zeb::postgres_codec {

// The field's value from `record` as a parameter. InvalidRequest (and `why`) when a packed
// decimal holds bytes that are not a number.
Status param(const FieldDecl& field, const std::byte* record, std::string& out, std::string& why);
void memoParam(std::span<const std::byte> memo, std::string& out);
// A value as stored (field_values::storedValue, or as the server gave it) as a parameter.
void storedParam(const field_values::StoredValue& value, std::string& out);

// Reads a result value (NULL as "") into the field of `record` as the nearest value the field
// can hold; `exact` as for field_values::readText.
Status readField(std::string_view value, const FieldDecl& field, std::byte* record, std::string& why, bool& exact);

// Told of each text that did not read exactly: its field (kMemoField: the memo), the value as
// stored, and the bytes it was read as.
using InexactText = std::function<void(int field, std::string_view stored, std::span<const std::byte> read)>;

// Reads row `row` of `result` into `record` (and, unless it is empty, `memo`): the fields from
// column `firstColumn` on in layout order, then the memo.
Status readRecord(const PGresult* result, int row, int firstColumn, const RecordLayout& layout, std::byte* record,
                  std::span<std::byte> memo, std::string& why, const InexactText& inexact = {});

}  // namespace zeb::postgres_codec
