#include "commands/live_schema.h"

#include <algorithm>

namespace zeb::commands {

void orderIndexes(SchemaTable& table) {
    std::stable_sort(table.indexes.begin(), table.indexes.end(), [](const SchemaIndex& a, const SchemaIndex& b) {
        const bool aPrimary = a.kind == IndexKind::Primary, bPrimary = b.kind == IndexKind::Primary;
        if (aPrimary != bPrimary) return aPrimary;
        return a.name < b.name;
    });
}

const char* indexKindText(IndexKind kind) {
    switch (kind) {
        case IndexKind::Primary: return "primary key";
        case IndexKind::Unique: return "unique index";
        case IndexKind::Plain: return "index";
    }
    return "index";
}

}  // namespace zeb::commands
