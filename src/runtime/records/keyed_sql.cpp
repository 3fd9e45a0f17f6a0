#include "runtime/records/keyed_sql.h"

#include <algorithm>
#include <span>

namespace zeb::keyed_sql {

std::string select(const RecordLayout& layout, int key, Query query, bool forward, std::string_view columnsRead,
                   std::string_view table, const Dialect& dialect, std::size_t limit, std::size_t within) {
    const std::span<const int> fields =
        key < 0 ? std::span<const int>{} : layout.keys[static_cast<std::size_t>(key)].fields;
    const bool unique = key >= 0 && layout.keys[static_cast<std::size_t>(key)].unique;
    const std::string id = sql_names::quoted(sql_names::kRecordId, dialect.names);
    auto column = [&](std::size_t i) { return sql_names::fieldColumn(layout, fields[i], dialect.names); };
    // Built by appending (GCC 12 warns falsely about `"?" + std::to_string(n)`).
    auto param = [&](std::size_t n) {
        std::string p(1, dialect.placeholder);
        p += std::to_string(n);
        return p;
    };
    const std::string from = "SELECT " + std::string(columnsRead) + " FROM " + std::string(table);
    const char* order = forward ? "" : " DESC";

    // A unique key orders the records by itself; among equal values of another key the record
    // id continues the order, as the key's index does.
    std::string orderBy = " ORDER BY ";
    for (std::size_t i = 0; i < fields.size(); ++i) orderBy += column(i) + order + ", ";
    if (unique) {
        orderBy.resize(orderBy.size() - 2);
    } else {
        orderBy += id + order;
    }

    if (query == Query::First) return from + orderBy + " LIMIT " + (limit ? std::to_string(limit) : param(1));
    if (query == Query::After || query == Query::From) {
        std::string columns, params;
        // Appended piece by piece: GCC 12 takes ", " + param(n) for an overlapping copy (a
        // false -Wrestrict).
        const auto both = [&](const std::string& name, const std::string& value) {
            if (!columns.empty()) {
                columns += ", ";
                params += ", ";
            }
            columns += name;
            params += value;
        };
        // Within leading fields, those equal their values and the rest of the key continues
        // from its own: the form an index seeks to directly. The rest holds at least the
        // record id or, on a unique key, its last field.
        const std::size_t bound = std::min(within, fields.size());
        const std::size_t kept = std::min(bound, fields.size() - (unique ? 1 : 0));
        std::string bounds;
        for (std::size_t i = 0; i < bound; ++i) {
            bounds += column(i);
            bounds += " = ";
            bounds += param(i + 1);
            bounds += " AND ";
        }
        for (std::size_t i = kept; i < fields.size(); ++i) both(column(i), param(i + 1));
        if (!unique) both(id, param(fields.size() + 1));
        std::string op = forward ? ">" : "<";
        if (query == Query::From) op += "=";
        const std::size_t next = fields.size() + (unique ? 1 : 2);
        return from + " WHERE " + bounds + "(" + columns + ") " + op + " (" + params + ")" + orderBy + " LIMIT " +
               (limit ? std::to_string(limit) : param(next));
    }
    std::string where;
    for (std::size_t i = 0; i < fields.size(); ++i) where += (i ? " AND " : "") + column(i) + " = " + param(i + 1);
    if (query == Query::Equal) return from + " WHERE " + where + " ORDER BY " + id + " LIMIT 1";
    return "SELECT 1 FROM " + std::string(table) + " WHERE " + where + " AND " + id + " <> " + param(fields.size() + 1) +
           " LIMIT 1";
}

}  // namespace zeb::keyed_sql
