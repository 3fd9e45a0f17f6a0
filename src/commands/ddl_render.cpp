#include "commands/ddl_render.h"

namespace zeb::commands {
namespace {

std::string columnList(const std::vector<model::IndexColumn>& columns) {
    std::string out;
    for (const model::IndexColumn& c : columns) {
        if (!out.empty()) out += ", ";
        out += quoteName(c.name);
        if (c.descending) out += " DESC";
    }
    return out;
}

}  // namespace

std::string quoteName(std::string_view name) {
    std::string out = "\"";
    for (const char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string renderDdl(const model::Schema& schema, model::SqlDialect dialect) {
    std::string out;
    for (const model::SchemaTable& t : schema.tables) {
        out += "CREATE TABLE " + quoteName(t.name) + " (";
        const char* separator = "\n    ";
        for (const model::SchemaColumn& c : t.columns) {
            out += separator + quoteName(c.name) + " " + model::sqlTypeText(c.type, dialect);
            separator = ",\n    ";
        }
        for (const model::SchemaIndex& i : t.indexes) {
            if (i.kind != model::IndexKind::Primary) continue;
            out += separator + std::string("CONSTRAINT ") + quoteName(i.name) + " PRIMARY KEY (" + columnList(i.columns) + ")";
        }
        out += "\n);\n";
        for (const model::SchemaIndex& i : t.indexes) {
            if (i.kind == model::IndexKind::Primary) continue;
            out += std::string("CREATE ") + (i.kind == model::IndexKind::Unique ? "UNIQUE " : "") + "INDEX " + quoteName(i.name) +
                   " ON " + quoteName(t.name) + " (" + columnList(i.columns) + ");\n";
        }
        out += "\n";
    }
    return out;
}

}  // namespace zeb::commands
