#pragma once
// What the design of a project's tables says about one column or key, for the export formats:
// every format draws the same keys and relationships, read here once.
#include <string>
#include <vector>

#include "commands/export_formats.h"

namespace zeb::commands {

// The designed table of structure `s`, or null when `s` is no table.
const model::SchemaTable* designedTable(const ProjectExport& p, const model::DictionaryStructure& s);

// The design's column `name` of `t`, or null.
const model::SchemaColumn* designedColumn(const model::SchemaTable& t, const std::string& name);

// What key `k` of the structure is in the table's design: an index (the primary key among them)
// or a foreign key; both null when the design has none by its name.
struct DesignedKey {
    const model::SchemaIndex* index = nullptr;
    const model::ForeignKey* foreignKey = nullptr;
};
DesignedKey designedKey(const model::SchemaTable& t, const model::DictionaryKey& k);

// The keys a column is part of.
struct ColumnKeys {
    bool primary = false;  // in the primary key
    bool unique = false;   // in a unique index or constraint (on columns, without a WHERE)
    bool foreign = false;  // in a foreign key
};
ColumnKeys columnKeys(const model::SchemaTable& t, const std::string& column);

// Whether `index` is on exactly the one column `column`, as a setting of the column can say.
bool onlyOn(const model::SchemaIndex& index, const std::string& column);

// The columns a foreign key references: those it names, or the referenced table's primary key.
// Empty when the referenced table is not in the design (ddl refuses such a dictionary).
std::vector<std::string> referencedColumns(const model::Schema& schema, const model::ForeignKey& fk);

// Whether the foreign key's columns are all NOT NULL (each row has a referenced row), and
// whether they are exactly a primary or unique key of their table (at most one row per
// referenced row).
bool foreignKeyRequired(const model::SchemaTable& t, const model::ForeignKey& fk);
bool foreignKeyUnique(const model::SchemaTable& t, const model::ForeignKey& fk);

// "CASCADE" ... in lower case, as DBML and the prose of the other formats write it.
std::string actionWords(model::ReferentialAction action);

std::string joined(const std::vector<std::string>& parts, std::string_view separator);

// For the tables of Markdown and CSV: "PK, FK, UK" as far as they hold; the checks,
// "qty > 0; qty < 100"; where a foreign key points, "customers (id)"; its actions, "on delete
// cascade" (what is not NO ACTION).
std::string keyMarkers(const ColumnKeys& keys);
std::string checksText(const std::vector<model::Check>& checks);
std::string referenceText(const model::Schema& schema, const model::ForeignKey& fk);
std::string actionsText(const model::ForeignKey& fk);

}  // namespace zeb::commands
