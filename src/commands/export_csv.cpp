/*
 * Writes a project as three CSV texts, for structures, elements and keys, each starting with a
 * header row. One pass over the structures fills all three: each structure adds its own row, then
 * one row per element and one per key. The lookups of export_design supply the columns that come
 * from the designed table, and each field passes through appendRow and csvField on its way out.
 */
#include "commands/export_design.h"
#include "commands/export_formats.h"
#include "commands/project_dictionary_load.h"

namespace zeb::commands {
namespace {

void appendRow(std::string& out, std::initializer_list<std::string_view> fields) {
    bool first = true;
    for (std::string_view field : fields) {
        // `out` already holds the earlier rows, so a flag marks the first field; testing `out` for
        // emptiness would put a comma at the start of each later row.
        if (!first) out += ',';
        first = false;
        out += csvField(field);
    }
    out += "\r\n";
}

}  // namespace

std::string csvField(std::string_view text) {
    // A blank at either end also forces quotes, since some readers trim unquoted fields.
    const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote) return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        // A quote inside is doubled: `5" pipe` becomes `"5"" pipe"`.
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// The fields of the files come first, as stored; then what the design of a table makes of them
// (empty for the structures that are no tables).
CsvTables exportCsv(const ProjectExport& p) {
    const model::ProjectDictionary& d = p.dictionary;
    CsvTables t;
    const std::string project = formatNumber(d.number);
    // appendRow doesn't compare rows with their header, so a new column must go into the same
    // place in both.
    appendRow(t.structures, {"project", "structure", "description", "category", "active", "narrative"});
    appendRow(t.elements, {"project", "structure", "element", "description", "field_used", "data_type", "format",
                           "length", "use", "column", "rules", "comments", "sql_type", "not_null", "default", "checks",
                           "keys"});
    appendRow(t.keys, {"project", "structure", "key", "description", "element", "order", "type", "comments", "kind",
                       "references", "actions"});
    for (const model::DictionaryStructure& s : d.structures) {
        appendRow(t.structures, {project, s.name, s.description, s.category, s.status ? "1" : "0", s.narrative});
        const model::SchemaTable* table = designedTable(p, s);
        for (const model::DictionaryElement& e : s.elements) {
            // Null without a table or a column of that name; not_null is then empty, while "0"
            // means a nullable column.
            const model::SchemaColumn* c = table ? designedColumn(*table, e.name) : nullptr;
            appendRow(t.elements,
                      {project, s.name, e.name, e.description, e.fieldUsed ? "1" : "0", e.dataType, e.format,
                       formatNumber(e.length), e.use, formatNumber(e.column), e.rules, e.comments,
                       c ? (c->typeName.empty() ? model::sqlTypeText(c->type, model::SqlDialect::Postgresql) : c->typeName) : "",
                       c ? (c->notNull ? "1" : "0") : "", c ? c->defaultValue.value_or("") : "", c ? checksText(c->checks) : "",
                       c ? keyMarkers(columnKeys(*table, c->name)) : ""});
        }
        for (const model::DictionaryKey& k : s.keys) {
            const DesignedKey key = table ? designedKey(*table, k) : DesignedKey{};
            // A foreign key wins when an index bears the same name.
            const std::string kind = key.foreignKey ? "foreign key" : key.index ? model::indexKindText(key.index->kind) : "";
            appendRow(t.keys, {project, s.name, k.name, k.description, k.element, k.order, k.type, k.comments, kind,
                               key.foreignKey ? referenceText(p.design.schema, *key.foreignKey) : "",
                               key.foreignKey ? actionsText(*key.foreignKey) : ""});
        }
    }
    return t;
}

}  // namespace zeb::commands
