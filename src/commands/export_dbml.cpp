#include <algorithm>
#include <optional>
#include <regex>
#include <vector>

#include "commands/diagram_text.h"
#include "commands/export_design.h"
#include "commands/export_formats.h"
#include "commands/project_dictionary_load.h"
#include "runtime/text/printable.h"
#include "runtime/text/strings.h"

// DBML, for dbdiagram.io and the tools around it: the tables as ddl designs them for PostgreSQL,
// so that dbml2sql makes of it SQL that builds the same tables.

namespace zeb::commands {
namespace {

using model::IndexKind;

// `text` on one line between `quote`s, that quote and the backslash escaped by a backslash.
std::string quoted(std::string_view text, char quote) {
    std::string out(1, quote);
    for (const char c : oneLine(text)) {
        if (c == quote || c == '\\') out += '\\';
        out += c;
    }
    out += quote;
    return out;
}

// A table, column, enum or index name: as it is when plain, otherwise in double quotes.
std::string dbmlName(std::string_view name) { return isPlainIdentifier(name) ? std::string(name) : quoted(name, '"'); }

// A string in single quotes.
std::string dbmlString(std::string_view text) { return quoted(text, '\''); }

// An SQL expression in backticks; nullopt when it holds a backtick or a line break, which DBML
// cannot keep inside one.
std::optional<std::string> dbmlExpression(std::string_view sql) {
    if (sql.find_first_of("`\r\n") != std::string_view::npos) return std::nullopt;
    return "`" + printable(sql) + "`";
}

// A column type, in lower case: dbml2sql writes a type with a length or precision in quotes
// unless it is ("varchar(40)", "numeric(10,2)"). Plain when DBML reads it so, otherwise in
// double quotes ("double precision"), which dbml2sql takes off the types it knows.
std::string dbmlType(std::string_view sqlType) {
    const std::string type = lower(sqlType);
    std::size_t i = 0;
    while (i < type.size() && (isAsciiLetter(type[i]) || type[i] == '_' || (i > 0 && isAsciiDigit(type[i])))) ++i;
    bool plain = i > 0;
    if (plain && i < type.size()) {
        const std::string_view rest = std::string_view(type).substr(i);
        plain = rest.size() > 2 && rest.front() == '(' && rest.back() == ')' &&
                std::ranges::all_of(rest.substr(1, rest.size() - 2), [](char c) { return isAsciiDigit(c) || c == ','; });
    }
    return plain ? type : dbmlName(type);
}

// A column's default as DBML writes it: a string, a number, true, false or null as they are,
// anything else as an expression. nullopt when DBML cannot say it.
std::optional<std::string> dbmlDefault(std::string_view sql) {
    const std::string value(trim(sql));
    static const std::regex number(R"(-?[0-9]+(\.[0-9]+)?)");
    static const std::regex literal(R"('([^']|'')*')");
    if (std::regex_match(value, number)) return value;
    const std::string word = lower(value);
    if (word == "true" || word == "false" || word == "null") return word;
    if (std::regex_match(value, literal)) {
        std::string text;
        for (std::size_t i = 1; i + 1 < value.size(); ++i) {
            text += value[i];
            if (value[i] == '\'') ++i;  // '' is one quote
        }
        return dbmlString(text);
    }
    return dbmlExpression(value);
}

class DbmlWriter {
public:
    explicit DbmlWriter(const ProjectExport& p) : p_(p) {}

    std::string write() {
        out_ = "// Project " + formatNumber(p_.dictionary.number) + ": " + oneLine(p_.dictionary.name) + "\n";
        for (const model::UserType& type : p_.design.schema.types)
            if (type.kind == model::UserType::Kind::Enum) enumBlock(type);
        for (const model::DictionaryStructure& s : p_.dictionary.structures)
            if (const model::SchemaTable* t = designedTable(p_, s)) table(s, *t);
        for (const model::DictionaryStructure& s : p_.dictionary.structures)
            if (const model::SchemaTable* t = designedTable(p_, s)) references(*t);
        return out_;
    }

private:
    void enumBlock(const model::UserType& type) {
        out_ += "\nenum " + dbmlName(type.name) + " {\n";
        for (const std::string& label : type.labels) out_ += "  " + dbmlName(label) + "\n";
        out_ += "}\n";
    }

    void table(const model::DictionaryStructure& s, const model::SchemaTable& t) {
        out_ += "\nTable " + dbmlName(t.name) + " {\n";
        std::vector<std::pair<std::string, const model::Check*>> checks;  // expression, its check
        std::string leftOut;
        for (const model::SchemaColumn& c : t.columns) {
            column(s, t, c, leftOut);
            for (const model::Check& check : c.checks) checks.emplace_back(c.name, &check);
        }
        if (const std::string note = joined({oneLine(s.description), oneLine(s.narrative)}, " - "); !note.empty())
            out_ += "  Note: " + dbmlString(note) + "\n";

        for (const model::Check& check : t.checks) checks.emplace_back("", &check);
        std::string checkLines;
        for (const auto& [column, check] : checks) {
            const std::optional<std::string> expression = dbmlExpression(check->expression);
            if (!expression) {
                leftOut += "  // check (" + oneLine(check->expression) + ") cannot be written in DBML\n";
                continue;
            }
            checkLines += "    " + *expression + (check->name.empty() ? "" : " [name: " + dbmlString(check->name) + "]") + "\n";
        }
        if (!checkLines.empty()) out_ += "\n  checks {\n" + checkLines + "  }\n";

        std::string indexLines;
        for (const model::SchemaIndex& i : t.indexes) index(s, t, i, indexLines, leftOut);
        if (!indexLines.empty()) out_ += "\n  indexes {\n" + indexLines + "  }\n";
        out_ += leftOut;
        out_ += "}\n";
    }

    void column(const model::DictionaryStructure& s, const model::SchemaTable& t, const model::SchemaColumn& c,
                std::string& leftOut) {
        const model::UserType* named = c.typeName.empty() ? nullptr : model::findType(p_.design.schema, c.typeName);
        const bool isEnum = named && named->kind == model::UserType::Kind::Enum;
        std::vector<std::string> settings;
        if (std::ranges::any_of(t.indexes, [&](const model::SchemaIndex& i) { return i.kind == IndexKind::Primary && onlyOn(i, c.name); }))
            settings.push_back("pk");
        if (c.generated != model::Generated::None) settings.push_back("increment");
        if (std::ranges::any_of(t.indexes, [&](const model::SchemaIndex& i) { return i.kind == IndexKind::Unique && onlyOn(i, c.name); }))
            settings.push_back("unique");
        if (c.notNull) settings.push_back("not null");
        if (c.defaultValue) {
            if (const std::optional<std::string> value = dbmlDefault(*c.defaultValue))
                settings.push_back("default: " + *value);
            else
                leftOut += "  // default of " + oneLine(c.name) + " (" + oneLine(*c.defaultValue) + ") cannot be written in DBML\n";
        }
        const auto element = std::ranges::find(s.elements, c.name, &model::DictionaryElement::name);
        std::vector<std::string> note;
        if (element != s.elements.end()) note.push_back(element->description);
        if (named && !isEnum) note.push_back("domain " + named->name);
        if (const std::string text = joined(note, "; "); !text.empty()) settings.push_back("note: " + dbmlString(text));
        out_ += "  " + dbmlName(c.name) + " " +
                (isEnum ? dbmlName(named->name) : dbmlType(model::sqlTypeText(c.type, model::SqlDialect::Postgresql)));
        if (!settings.empty()) out_ += " [" + joined(settings, ", ") + "]";
        out_ += '\n';
    }

    // A key on one column is a setting of the column; the others are entries of `indexes`. What
    // DBML cannot say of an index (descending parts, WHERE, INCLUDE, methods but btree and hash)
    // goes into its note.
    void index(const model::DictionaryStructure& s, const model::SchemaTable& t, const model::SchemaIndex& i,
               std::string& lines, std::string& leftOut) {
        if (i.kind != IndexKind::Plain && onlyOn(i, i.columns.empty() ? "" : i.columns.front().name)) return;
        std::vector<std::string> parts, descending;
        for (const model::IndexColumn& c : i.columns) {
            if (c.expression) {
                const std::optional<std::string> expression = dbmlExpression(c.name);
                if (!expression) {
                    leftOut += "  // key " + oneLine(i.name) + " is on an expression DBML cannot hold\n";
                    return;
                }
                parts.push_back(*expression);
            } else if (designedColumn(t, c.name)) {
                parts.push_back(dbmlName(c.name));
            } else {
                leftOut += "  // key " + oneLine(i.name) + " names no column of this table\n";
                return;
            }
            if (c.descending) descending.push_back(c.name);
        }
        if (parts.empty()) return;
        std::vector<std::string> settings;
        if (i.kind == IndexKind::Primary) settings.push_back("pk");
        if (i.kind == IndexKind::Unique) settings.push_back("unique");
        if (i.kind != IndexKind::Primary) settings.push_back("name: " + dbmlString(i.name));
        if (i.method == "btree" || i.method == "hash") settings.push_back("type: " + i.method);
        const auto key = std::ranges::find(s.keys, i.name, &model::DictionaryKey::name);
        const std::string note = joined({key == s.keys.end() ? std::string() : key->description,
                                         descending.empty() ? std::string() : "descending: " + joined(descending, ", "),
                                         i.predicate.empty() ? std::string() : "where " + i.predicate,
                                         i.include.empty() ? std::string() : "include " + joined(i.include, ", "),
                                         i.method.empty() || i.method == "btree" || i.method == "hash" ? std::string()
                                                                                                      : "using " + i.method},
                                        "; ");
        if (!note.empty()) settings.push_back("note: " + dbmlString(note));
        const std::string indexed = parts.size() == 1 ? parts.front() : "(" + joined(parts, ", ") + ")";
        lines += "    " + indexed + " [" + joined(settings, ", ") + "]\n";
    }

    // A Ref line for each foreign key: many to one, or one to one when its columns are a key.
    void references(const model::SchemaTable& t) {
        for (const model::ForeignKey& fk : t.foreignKeys) {
            const std::vector<std::string> target = referencedColumns(p_.design.schema, fk);
            if (target.empty() || target.size() != fk.columns.size()) {
                out_ += "\n// foreign key " + oneLine(fk.name) + " of " + oneLine(t.name) + " references " + oneLine(fk.table) +
                        ", which is not a table of the project with such a key\n";
                continue;
            }
            const auto endpoint = [](const std::string& table, const std::vector<std::string>& columns) {
                std::vector<std::string> names;
                for (const std::string& c : columns) names.push_back(dbmlName(c));
                return dbmlName(table) + "." + (names.size() == 1 ? names.front() : "(" + joined(names, ", ") + ")");
            };
            std::vector<std::string> settings;
            if (fk.onDelete != model::ReferentialAction::NoAction) settings.push_back("delete: " + actionWords(fk.onDelete));
            if (fk.onUpdate != model::ReferentialAction::NoAction) settings.push_back("update: " + actionWords(fk.onUpdate));
            out_ += "\nRef " + dbmlName(fk.name) + ": " + endpoint(t.name, fk.columns) + (foreignKeyUnique(t, fk) ? " - " : " > ") +
                    endpoint(fk.table, target);
            if (!settings.empty()) out_ += " [" + joined(settings, ", ") + "]";
            out_ += '\n';
        }
    }

    const ProjectExport& p_;
    std::string out_;
};

}  // namespace

std::string exportDbml(const ProjectExport& p) { return DbmlWriter(p).write(); }

}  // namespace zeb::commands
