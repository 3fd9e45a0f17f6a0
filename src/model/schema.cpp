/*
 * Puts a table's indexes and foreign keys into one fixed order, looks up named parts of a schema,
 * and words index kinds and referential actions.
 */
#include "model/schema.h"

#include <algorithm>

namespace zeb::model {
// SchemaTable's == compares the indexes position by position, so equal tables whose indexes were
// read in different orders match only after this.
void orderIndexes(SchemaTable& table) {
    std::stable_sort(table.indexes.begin(), table.indexes.end(), [](const SchemaIndex& a, const SchemaIndex& b) {
        const bool aPrimary = a.kind == IndexKind::Primary, bPrimary = b.kind == IndexKind::Primary;
        // When just one of the two is primary it goes first whatever its name: a primary key "z"
        // comes before a unique index "a".
        if (aPrimary != bPrimary) return aPrimary;
        return a.name < b.name;
    });
    std::stable_sort(table.foreignKeys.begin(), table.foreignKeys.end(),
                     [](const ForeignKey& a, const ForeignKey& b) { return a.name < b.name; });
}

const SchemaTable* findTable(const Schema& schema, const std::string& name) { return findNamed(schema.tables, name); }
const UserType* findType(const Schema& schema, const std::string& name) { return findNamed(schema.types, name); }

// The pointer leads into `table.indexes`, so a change to that vector can leave it dangling; null
// means no primary key.
const SchemaIndex* primaryKey(const SchemaTable& table) {
    for (const SchemaIndex& i : table.indexes)
        if (i.kind == IndexKind::Primary) return &i;
    return nullptr;
}

const char* indexKindText(IndexKind kind) {
    switch (kind) {
        case IndexKind::Primary: return "primary key";
        case IndexKind::Unique: return "unique index";
        case IndexKind::Plain: return "index";
    }
    return "index";
}

const char* actionText(ReferentialAction action) {
    switch (action) {
        case ReferentialAction::NoAction: return "NO ACTION";
        case ReferentialAction::Restrict: return "RESTRICT";
        case ReferentialAction::Cascade: return "CASCADE";
        case ReferentialAction::SetNull: return "SET NULL";
        case ReferentialAction::SetDefault: return "SET DEFAULT";
    }
    return "NO ACTION";
}

}  // namespace zeb::model
