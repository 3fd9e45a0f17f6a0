/*
 * Finds by name what the design made of a structure, element or key, and puts the findings into
 * short texts for the export formats. projectExport pairs a dictionary with its PostgreSQL design;
 * designedTable leads from a structure to its table, and the column and key functions go on from
 * there. designedColumn and designedKey hand out pointers into the table they are given, so they
 * hold only while that table lives and its vectors stay unchanged.
 */
#include "commands/export_design.h"

#include <algorithm>

#include "model/schema_fields.h"
#include "runtime/text/strings.h"

namespace zeb::commands {

using model::IndexKind;

const model::SchemaTable* designedTable(const ProjectExport& p, const model::DictionaryStructure& s) {
    // isTable is asked first: a structure that is no table gets null even if a designed table has
    // its name.
    return model::isTable(s) ? model::findTable(p.design.schema, s.name) : nullptr;
}

const model::SchemaColumn* designedColumn(const model::SchemaTable& t, const std::string& name) {
    const auto found = std::ranges::find(t.columns, name, &model::SchemaColumn::name);
    return found == t.columns.end() ? nullptr : &*found;
}

DesignedKey designedKey(const model::SchemaTable& t, const model::DictionaryKey& k) {
    // A name longer than its field is kept whole in the key's comments.
    const std::string longName = model::parseKeyComments(k.comments).name;
    const std::string& name = longName.empty() ? k.name : longName;
    DesignedKey found;
    if (const auto i = std::ranges::find(t.indexes, name, &model::SchemaIndex::name); i != t.indexes.end()) found.index = &*i;
    // Searched whether or not an index was found, so both pointers can be set; the caller decides
    // which counts.
    if (const auto f = std::ranges::find(t.foreignKeys, name, &model::ForeignKey::name); f != t.foreignKeys.end())
        found.foreignKey = &*f;
    return found;
}

namespace {

bool onColumns(const model::SchemaIndex& i) {
    // Also true for an index without columns.
    return std::ranges::none_of(i.columns, &model::IndexColumn::expression);
}

bool names(const model::SchemaIndex& i, const std::string& column) {
    // For an expression part, `name` holds the expression's text, which must not pass for a
    // column.
    return std::ranges::any_of(i.columns, [&](const model::IndexColumn& c) { return !c.expression && c.name == column; });
}

}  // namespace

ColumnKeys columnKeys(const model::SchemaTable& t, const std::string& column) {
    ColumnKeys keys;
    for (const model::SchemaIndex& i : t.indexes) {
        if (!names(i, column)) continue;
        if (i.kind == IndexKind::Primary) keys.primary = true;
        // Marks each column of a key on several: unique (a, b) sets it for both a and b, though
        // neither is unique alone. onlyOn is the stricter test.
        if (i.kind == IndexKind::Unique && i.predicate.empty() && onColumns(i)) keys.unique = true;
    }
    for (const model::ForeignKey& fk : t.foreignKeys)
        if (std::ranges::find(fk.columns, column) != fk.columns.end()) keys.foreign = true;
    return keys;
}

bool onlyOn(const model::SchemaIndex& index, const std::string& column) {
    // INCLUDE columns, a WHERE or a named method make this false, because a bare column setting
    // would lose them.
    return index.columns.size() == 1 && !index.columns.front().expression && index.columns.front().name == column &&
           index.predicate.empty() && index.include.empty() && index.method.empty();
}

std::vector<std::string> referencedColumns(const model::Schema& schema, const model::ForeignKey& fk) {
    // Columns named by the key are returned unchecked; their number may differ from `fk.columns`,
    // so a caller that pairs the two must compare sizes.
    if (!fk.referenced.empty()) return fk.referenced;
    const model::SchemaTable* target = model::findTable(schema, fk.table);
    const model::SchemaIndex* pk = target ? model::primaryKey(*target) : nullptr;
    std::vector<std::string> out;
    if (pk)
        for (const model::IndexColumn& c : pk->columns) out.push_back(c.name);
    return out;
}

bool foreignKeyRequired(const model::SchemaTable& t, const model::ForeignKey& fk) {
    return std::ranges::all_of(fk.columns, [&](const std::string& c) {
        const model::SchemaColumn* column = designedColumn(t, c);
        // One nullable column is enough for false, as is a name the table lacks.
        return column && column->notNull;
    });
}

bool foreignKeyUnique(const model::SchemaTable& t, const model::ForeignKey& fk) {
    std::vector<std::string> columns = fk.columns;
    // Order doesn't matter to uniqueness, so both lists are sorted: a foreign key on (b, a)
    // matches a unique key on (a, b). A key on (a) alone doesn't match, as the lists must be
    // equal.
    std::ranges::sort(columns);
    return std::ranges::any_of(t.indexes, [&](const model::SchemaIndex& i) {
        if (i.kind == IndexKind::Plain || !i.predicate.empty() || !onColumns(i)) return false;
        std::vector<std::string> keyed;
        for (const model::IndexColumn& c : i.columns) keyed.push_back(c.name);
        std::ranges::sort(keyed);
        return keyed == columns;
    });
}

std::string actionWords(model::ReferentialAction action) { return lower(model::actionText(action)); }

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (const std::string& part : parts) {
        // Empty parts get no separator, which lets callers pass "" for what doesn't apply: {"PK",
        // "", "UK"} gives "PK, UK".
        if (part.empty()) continue;
        if (!out.empty()) out += separator;
        out += part;
    }
    return out;
}

std::string keyMarkers(const ColumnKeys& keys) {
    return joined({keys.primary ? "PK" : "", keys.foreign ? "FK" : "", keys.unique ? "UK" : ""}, ", ");
}

std::string checksText(const std::vector<model::Check>& checks) {
    std::vector<std::string> texts;
    for (const model::Check& c : checks) texts.push_back(c.expression);
    return joined(texts, "; ");
}

std::string referenceText(const model::Schema& schema, const model::ForeignKey& fk) {
    const std::vector<std::string> columns = referencedColumns(schema, fk);
    // Without known columns only the table name remains, with no empty brackets.
    return fk.table + (columns.empty() ? std::string() : " (" + joined(columns, ", ") + ")");
}

std::string actionsText(const model::ForeignKey& fk) {
    using model::ReferentialAction;
    return joined({fk.onDelete == ReferentialAction::NoAction ? "" : "on delete " + actionWords(fk.onDelete),
                   fk.onUpdate == ReferentialAction::NoAction ? "" : "on update " + actionWords(fk.onUpdate)},
                  ", ");
}

ProjectExport projectExport(model::ProjectDictionary dictionary, const std::vector<model::DictionaryLibraryEntry>& library) {
    ProjectExport p;
    // The design must be made before the next line moves `dictionary` away.
    p.design = model::designSchema(dictionary, library, model::SqlDialect::Postgresql);
    p.dictionary = std::move(dictionary);
    return p;
}

}  // namespace zeb::commands
