/*
 * Finds the differences between a designed and a built schema and words them for people or as
 * JSON. Each comparison runs twice: over the design for what is missing or changed, then over the
 * database for what is extra. Tables are paired first, and paired tables have their columns and
 * indexes compared. A difference carries its two sides as finished text, with an empty string for
 * a side that has nothing, and both output forms build on that convention.
 */
#include "commands/diff_schema.h"

#include <nlohmann/json.hpp>

namespace zeb::commands {
namespace {

using Kind = SchemaDifference::Kind;

// Returns the first item whose name matches exactly, letter case included, or null. The pointer
// leads into `items`, so it holds only while that vector lives unchanged.
template <class T>
const T* findNamed(const std::vector<T>& items, const std::string& name) {
    for (const T& item : items)
        if (item.name == name) return &item;
    return nullptr;
}

// Finds the index of `t` that answers to `i`. A primary key matches the table's primary key
// whatever the names are. Another index matches by name, but never a primary key: if the design
// has a plain index `k` and the database a primary key named `k`, the result is one missing and
// one extra index, not a changed one.
const model::SchemaIndex* counterpart(const model::SchemaTable& t, const model::SchemaIndex& i) {
    if (i.kind != model::IndexKind::Primary) {
        const model::SchemaIndex* found = findNamed(t.indexes, i.name);
        return found && found->kind != model::IndexKind::Primary ? found : nullptr;
    }
    for (const model::SchemaIndex& other : t.indexes)
        if (other.kind == model::IndexKind::Primary) return &other;
    return nullptr;
}

std::string indexLabel(const model::SchemaIndex& i) { return i.kind == model::IndexKind::Primary ? "primary key" : i.name; }

// `d` is the designed table and `b` the built one. Differences are appended in a steady order:
// columns in design order, extra columns in database order, then indexes in the same way.
void compareTables(const model::SchemaTable& d, const model::SchemaTable& b, std::vector<SchemaDifference>& out) {
    for (const model::SchemaColumn& c : d.columns) {
        const model::SchemaColumn* built = findNamed(b.columns, c.name);
        if (!built)
            out.push_back({Kind::MissingColumn, d.name, c.name, model::describe(c.type), ""});
        else if (built->type != c.type)
            out.push_back({Kind::ColumnType, d.name, c.name, model::describe(c.type), model::describe(built->type)});
    }
    for (const model::SchemaColumn& c : b.columns)
        if (!findNamed(d.columns, c.name)) out.push_back({Kind::ExtraColumn, d.name, c.name, "", model::describe(c.type)});
    // The order of columns counts: (a, b) against (b, a) is a changed index. A changed kind can
    // only show between indexes paired by name, as primary keys pair only with each other.
    for (const model::SchemaIndex& i : d.indexes) {
        const model::SchemaIndex* built = counterpart(b, i);
        if (!built)
            out.push_back({Kind::MissingIndex, d.name, indexLabel(i), indexDefinition(i), ""});
        else if (built->kind != i.kind || built->columns != i.columns)
            out.push_back({Kind::ChangedIndex, d.name, indexLabel(i), indexDefinition(i), indexDefinition(*built)});
    }
    for (const model::SchemaIndex& i : b.indexes)
        if (!counterpart(d, i)) out.push_back({Kind::ExtraIndex, d.name, indexLabel(i), "", indexDefinition(i)});
}

}  // namespace

// A table found on one side only gives a single difference; its columns and indexes are not listed
// as well.
std::vector<SchemaDifference> compareSchemas(const model::Schema& design, const model::Schema& database) {
    std::vector<SchemaDifference> out;
    for (const model::SchemaTable& d : design.tables) {
        if (const model::SchemaTable* b = findNamed(database.tables, d.name))
            compareTables(d, *b, out);
        else
            out.push_back({Kind::MissingTable, d.name, "", "table", ""});
    }
    for (const model::SchemaTable& b : database.tables)
        if (!findNamed(design.tables, b.name)) out.push_back({Kind::ExtraTable, b.name, "", "", "table"});
    return out;
}

// Only descending columns are marked, and the index's name is left out, since a difference carries
// that separately.
std::string indexDefinition(const model::SchemaIndex& index) {
    std::string out = std::string(model::indexKindText(index.kind)) + " (";
    for (std::size_t n = 0; n < index.columns.size(); ++n) {
        if (n > 0) out += ", ";
        out += index.columns[n].name;
        if (index.columns[n].descending) out += " DESC";
    }
    return out + ")";
}

const char* differenceKindName(Kind kind) {
    switch (kind) {
        case Kind::MissingTable: return "missing_table";
        case Kind::ExtraTable: return "extra_table";
        case Kind::MissingColumn: return "missing_column";
        case Kind::ExtraColumn: return "extra_column";
        case Kind::ColumnType: return "column_type";
        case Kind::MissingIndex: return "missing_index";
        case Kind::ExtraIndex: return "extra_index";
        case Kind::ChangedIndex: return "changed_index";
    }
    return "";
}

// A primary key comes here with "primary key" as its name, giving "table orders: primary key, ...,
// is not in the database". Names are not escaped here; the diff command passes the line through
// printable() before writing it.
std::string differenceLine(const SchemaDifference& d) {
    const std::string table = "table " + d.table;
    switch (d.kind) {
        case Kind::MissingTable: return table + ": in the dictionary, not in the database";
        case Kind::ExtraTable: return table + ": in the database, not in the dictionary";
        case Kind::MissingColumn: return table + ": column " + d.name + " (" + d.dictionary + ") is not in the database";
        case Kind::ExtraColumn: return table + ": column " + d.name + " (" + d.database + ") is not in the dictionary";
        case Kind::ColumnType:
            return table + ": column " + d.name + ": " + d.dictionary + " in the dictionary, " + d.database + " in the database";
        case Kind::MissingIndex: return table + ": " + d.name + ", " + d.dictionary + ", is not in the database";
        case Kind::ExtraIndex: return table + ": " + d.name + ", " + d.database + ", is not in the dictionary";
        case Kind::ChangedIndex:
            return table + ": " + d.name + ": " + d.dictionary + " in the dictionary, " + d.database + " in the database";
    }
    return table;
}

std::string differencesJson(const std::vector<SchemaDifference>& differences) {
    nlohmann::json list = nlohmann::json::array();
    for (const SchemaDifference& d : differences) {
        nlohmann::json item = {{"kind", differenceKindName(d.kind)}, {"table", d.table}};
        if (!d.name.empty()) item["name"] = d.name;
        // An absent side becomes null instead of an empty string. A missing table `orders` thus
        // has "dictionary": "table", "database": null and no "name" member.
        item["dictionary"] = d.dictionary.empty() ? nlohmann::json(nullptr) : nlohmann::json(d.dictionary);
        item["database"] = d.database.empty() ? nlohmann::json(nullptr) : nlohmann::json(d.database);
        list.push_back(std::move(item));
    }
    // A name that is not valid UTF-8 (SQLite takes any bytes) is shown with replacement characters.
    const nlohmann::json document = {{"equal", differences.empty()}, {"differences", std::move(list)}};
    // With the library's default error handler, dump() would throw on such a name and no report
    // would be written.
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace zeb::commands
