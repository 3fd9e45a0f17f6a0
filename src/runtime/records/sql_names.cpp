/*
 * Turns layout names into quoted SQL identifiers and column lists; selectColumns and fieldColumn
 * pass each name through quoted with the caller's case choice.
 */
#include "runtime/records/sql_names.h"

#include <cctype>

namespace zeb::sql_names {

std::string lowerCase(std::string_view name) {
    std::string out{name};
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string quoted(std::string_view identifier, Case style) {
    const std::string name = style == Case::Lower ? lowerCase(identifier) : std::string(identifier);
    std::string q = "\"";
    // An inner quote is doubled, so A"B becomes "A""B" and stays one identifier.
    for (char c : name) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + '"';
}

std::string selectColumns(const RecordLayout& layout, Case style) {
    // The record id must stay column 0, because RowReader counts fields from 1.
    std::string cols = quoted(kRecordId, style);
    for (const FieldDecl& f : layout.fields) cols += ", " + quoted(f.name, style);
    return cols + ", " + quoted(layout.memo.name, style);
}

std::string fieldColumn(const RecordLayout& layout, int index, Case style) {
    return quoted(layout.fields[static_cast<std::size_t>(index)].name, style);
}

}  // namespace zeb::sql_names
