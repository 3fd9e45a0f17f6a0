/*
 * Builds a database schema from the dictionary's table structures, gathering errors and notes
 * instead of stopping at the first problem. Tables are taken in name order and passed one by one
 * to a single Designer, which appends to the result it holds by reference. That one instance must
 * serve the whole schema, because it remembers the table and index names met so far. Within a
 * table the columns come before the keys, since keys are resolved against the column names just
 * gathered. Tables with errors are still added, so the error list has to be read before the schema
 * is used.
 */
#include "commands/ddl_schema.h"

#include <algorithm>
#include <map>

#include "commands/column_order.h"
#include "commands/ddl_key_columns.h"
#include "runtime/text/strings.h"

namespace zeb::commands {
namespace {

// Both databases compare the names of tables, columns and indexes without case (SQLite even
// when they are quoted), so two names that differ only in case would meet in one.
std::string nameKey(const std::string& name) { return lower(name); }

// The cast matters where char is signed: bytes of UTF-8 letters would be negative there and count
// as control characters.
bool hasControlCharacter(const std::string& name) {
    return std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// The pointers refer into `s.elements`, so the result is good only while the structure stays
// unchanged. Elements that columnBefore ranks equal keep their dictionary order.
std::vector<const DictionaryElement*> columnOrder(const DictionaryStructure& s) {
    std::vector<const DictionaryElement*> out;
    for (const DictionaryElement& e : s.elements) out.push_back(&e);
    std::stable_sort(out.begin(), out.end(), [](const DictionaryElement* a, const DictionaryElement* b) {
        return columnBefore(*a, *b);
    });
    return out;
}

class Designer {
public:
    Designer(DesignedSchema& out, SqlDialect dialect) : out_(out), dialect_(dialect) {}

    void table(const DictionaryStructure& s) {
        SchemaTable t;
        t.name = s.name;
        checkName("structure \"" + s.name + "\"", s.name, tableNames_);
        const std::string where = s.name + ": ";
        if (s.elements.empty()) error(where + "it has no elements, and a table needs at least one column");
        // Lower-cased name to the name as written; index() uses it to resolve the elements that
        // keys name.
        std::map<std::string, std::string> columns;
        for (const DictionaryElement* e : columnOrder(s)) {
            checkName(where + "element \"" + e->name + "\"", e->name, columns);
            bool known = true;
            t.columns.push_back({e->name, columnTypeOf({e->dataType, e->format, e->length}, &known)});
            if (!known)
                out_.schema.notes.push_back(where + "element \"" + e->name + "\" has the data type \"" + e->dataType +
                                            "\", which is not one of the types the program maps; written as " +
                                            describe(t.columns.back().type));
        }
        for (const DictionaryKey& k : s.keys) t.indexes.push_back(index(where, k, columns));
        if (std::count_if(t.indexes.begin(), t.indexes.end(), [](const SchemaIndex& i) { return i.kind == IndexKind::Primary; }) > 1)
            error(where + "it has more than one primary key");
        orderIndexes(t);
        out_.schema.tables.push_back(std::move(t));
    }

private:
    SchemaIndex index(const std::string& where, const DictionaryKey& k, const std::map<std::string, std::string>& columns) {
        SchemaIndex i{k.name, keyKindOf(k.type), keyColumnsOf(k.element, k.order)};
        const std::string key = where + "key \"" + k.name + "\"";
        // Checked against every table's keys so far, primary keys included: a key "by_name" in two
        // tables is an error.
        checkName(key, k.name, indexNames_);
        if (i.columns.empty()) error(key + " names no element");
        for (IndexColumn& c : i.columns) {
            const auto found = columns.find(nameKey(c.name));
            // An unresolved name is reported and stays in the index as given. A resolved one takes
            // the column's spelling: "CUSTOMER_ID" becomes "Customer_Id" if the element is written
            // so.
            if (found == columns.end()) {
                error(key + " names \"" + c.name + "\", which is not an element of the structure");
                continue;
            }
            c.name = found->second;  // as the column is written
            if (i.kind == IndexKind::Primary && c.descending && dialect_ == SqlDialect::Postgresql) {
                out_.schema.notes.push_back(key + ": PostgreSQL keeps a primary key in ascending order; \"" + c.name +
                                            "\" is written ascending");
                c.descending = false;
            }
        }
        return i;
    }

    // A name must be usable and must not meet another in `seen` (the names met so far).
    void checkName(const std::string& what, const std::string& name, std::map<std::string, std::string>& seen) {
        if (trim(name).empty()) error(what + ": the name is blank");
        if (hasControlCharacter(name)) error(what + ": the name holds a control character");
        // emplace keeps the first spelling, so after "Total" both "TOTAL" and "total" are reported
        // as meeting "Total".
        const auto [at, added] = seen.emplace(nameKey(name), name);
        if (!added) error(what + ": the name meets \"" + at->second + "\" (names are compared without case)");
    }

    void error(std::string text) { out_.errors.push_back(std::move(text)); }

    DesignedSchema& out_;
    SqlDialect dialect_;
    std::map<std::string, std::string> tableNames_;
    std::map<std::string, std::string> indexNames_;  // index names are the database's, not the table's
};

}  // namespace

bool isTable(const DictionaryStructure& structure) { return trim(structure.category) == "Table"; }

DesignedSchema designSchema(const ProjectDictionary& dictionary, SqlDialect dialect) {
    DesignedSchema out;
    Designer designer(out, dialect);
    std::vector<const DictionaryStructure*> tables;
    for (const DictionaryStructure& s : dictionary.structures)
        if (isTable(s)) tables.push_back(&s);
    // Name order compares bytes, capitals first, so of "ORDERS" and "Orders" it is the second that
    // gets the error.
    std::stable_sort(tables.begin(), tables.end(),
                     [](const DictionaryStructure* a, const DictionaryStructure* b) { return a->name < b->name; });
    for (const DictionaryStructure* s : tables) designer.table(*s);
    return out;
}

}  // namespace zeb::commands
