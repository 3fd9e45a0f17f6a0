#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "commands/ddl_schema.h"
#include "commands/export_formats.h"
#include "commands/project_dictionary_load.h"
#include "runtime/text/printable.h"
#include "runtime/text/strings.h"

// The diagram formats draw the structures of category "Table" as the tables ddl builds for
// PostgreSQL: the same SQL types, columns in the same order, the same keys. DBML is for
// dbdiagram.io and the tools around it (dbml2sql makes SQL of it again), Mermaid `erDiagram`
// for the code-hosting sites that draw it in Markdown.

namespace zeb::commands {
namespace {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// A name both formats take without quotes: an ASCII letter or underscore, then letters, digits
// and underscores.
bool isPlainIdentifier(std::string_view name) {
    if (name.empty() || !(isAsciiLetter(name.front()) || name.front() == '_')) return false;
    for (const char c : name)
        if (!(isAsciiLetter(c) || isAsciiDigit(c) || c == '_')) return false;
    return true;
}

// Line breaks become blanks, since a diagram's note or comment is one line; other characters
// a terminal acts upon are written out.
std::string oneLine(std::string_view text) {
    std::string out;
    for (const char c : text) out += (c == '\r' || c == '\n') ? ' ' : c;
    return printable(out);
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (const std::string& part : parts) {
        if (part.empty()) continue;
        if (!out.empty()) out += separator;
        out += part;
    }
    return out;
}

// One table of the diagrams: the structure, as ddl designs it.
struct DiagramTable {
    const DictionaryStructure& structure;
    const SchemaTable& table;
    std::map<std::string, const DictionaryElement*> elements;  // by name

    DiagramTable(const DictionaryStructure& s, const SchemaTable& t) : structure(s), table(t) {
        for (const DictionaryElement& e : s.elements) elements.emplace(e.name, &e);
    }
    const DictionaryElement* element(const std::string& name) const {
        const auto found = elements.find(name);
        return found == elements.end() ? nullptr : found->second;
    }
    // Whether every column of `index` is a column of the table.
    bool covers(const SchemaIndex& index) const {
        return !index.columns.empty() &&
               std::ranges::all_of(index.columns, [&](const IndexColumn& c) { return elements.contains(c.name); });
    }
    // The one-column primary key or unique index on `column`, drawn on the column itself.
    bool singleColumn(IndexKind kind, const std::string& column) const {
        return std::ranges::any_of(table.indexes, [&](const SchemaIndex& i) {
            return i.kind == kind && i.columns.size() == 1 && i.columns.front().name == column;
        });
    }
    bool inKey(IndexKind kind, const std::string& column) const {
        return std::ranges::any_of(table.indexes, [&](const SchemaIndex& i) {
            return i.kind == kind && std::ranges::any_of(i.columns, [&](const IndexColumn& c) { return c.name == column; });
        });
    }
};

// The project's tables, in the order of its structures, each with its design.
template <class Draw>
void forEachTable(const ProjectDictionary& d, const DesignedSchema& design, Draw draw) {
    std::map<std::string, const SchemaTable*> designed;
    for (const SchemaTable& t : design.schema.tables) designed.emplace(t.name, &t);
    for (const DictionaryStructure& s : d.structures) {
        if (!isTableStructure(s)) continue;
        if (const auto t = designed.find(s.name); t != designed.end()) draw(DiagramTable(s, *t->second));
    }
}

std::string tableNote(const DictionaryStructure& s) { return joined({oneLine(s.description), oneLine(s.narrative)}, " - "); }

// ---- DBML ------------------------------------------------------------------------------------

// A table or column name: as it is when plain, otherwise in double quotes.
std::string dbmlName(std::string_view name) {
    if (isPlainIdentifier(name)) return std::string(name);
    std::string out = "\"";
    for (const char c : oneLine(name)) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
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
    return plain ? std::string(type) : dbmlName(type);
}

// A string in single quotes, on one line.
std::string dbmlString(std::string_view text) {
    std::string out = "'";
    for (const char c : oneLine(text)) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    out += '\'';
    return out;
}

std::string dbmlColumns(const SchemaIndex& index) {
    std::vector<std::string> names;
    for (const IndexColumn& c : index.columns) names.push_back(dbmlName(c.name));
    return names.size() == 1 ? names.front() : "(" + joined(names, ", ") + ")";
}

// What DBML cannot say of an index: its description, and the columns it keeps descending.
std::string indexNote(const DiagramTable& t, const SchemaIndex& index) {
    std::vector<std::string> descending;
    for (const IndexColumn& c : index.columns)
        if (c.descending) descending.push_back(c.name);
    const auto key = std::ranges::find(t.structure.keys, index.name, &DictionaryKey::name);
    return joined({key == t.structure.keys.end() ? std::string() : key->description,
                   descending.empty() ? std::string() : "descending: " + joined(descending, ", ")},
                  "; ");
}

void dbmlTable(std::string& out, const DiagramTable& t) {
    out += "\nTable " + dbmlName(t.structure.name) + " {\n";
    for (const SchemaColumn& c : t.table.columns) {
        std::vector<std::string> settings;
        if (t.singleColumn(IndexKind::Primary, c.name)) settings.push_back("pk");
        if (t.singleColumn(IndexKind::Unique, c.name)) settings.push_back("unique");
        if (const DictionaryElement* e = t.element(c.name); e && !e->description.empty())
            settings.push_back("note: " + dbmlString(e->description));
        out += "  " + dbmlName(c.name) + " " + dbmlType(sqlTypeText(c.type, SqlDialect::Postgresql));
        if (!settings.empty()) out += " [" + joined(settings, ", ") + "]";
        out += '\n';
    }
    if (const std::string note = tableNote(t.structure); !note.empty()) out += "  Note: " + dbmlString(note) + "\n";

    // A key on one column is drawn on the column; an index must name columns of its table, so a
    // key on an element the table lacks is left out with a comment (lint and ddl report it).
    std::string indexes, leftOut;
    for (const SchemaIndex& index : t.table.indexes) {
        if (!t.covers(index)) {
            leftOut += "  // key " + oneLine(index.name) + " names no column of this table\n";
            continue;
        }
        if (index.kind != IndexKind::Plain && index.columns.size() == 1) continue;
        std::vector<std::string> settings;
        if (index.kind == IndexKind::Primary) settings.push_back("pk");
        if (index.kind == IndexKind::Unique) settings.push_back("unique");
        if (index.kind != IndexKind::Primary) settings.push_back("name: " + dbmlString(index.name));
        if (const std::string note = indexNote(t, index); !note.empty()) settings.push_back("note: " + dbmlString(note));
        indexes += "    " + dbmlColumns(index) + " [" + joined(settings, ", ") + "]\n";
    }
    if (!indexes.empty()) out += "\n  indexes {\n" + indexes + "  }\n";
    out += leftOut;
    out += "}\n";
}

// ---- Mermaid ---------------------------------------------------------------------------------

// An entity name: as it is when plain, otherwise in double quotes, without the characters a
// quoted name cannot hold.
std::string mermaidEntity(std::string_view name) {
    if (isPlainIdentifier(name)) return std::string(name);
    std::string out = "\"";
    for (const char c : name) {
        const bool refused = c == '"' || c == '%' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
        out += refused ? '_' : c;
    }
    if (out.size() == 1) out += '_';
    out += '"';
    return out;
}

// An attribute name: Mermaid takes none in quotes, so every character other than an ASCII
// letter, digit, underscore or hyphen becomes an underscore, and a leading digit or hyphen gets
// one in front.
std::string mermaidWord(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && byte < 0xC0) continue;  // a letter of several bytes is one underscore
        out += (isAsciiLetter(c) || isAsciiDigit(c) || c == '_' || c == '-') ? c : '_';
    }
    if (out.empty() || !(isAsciiLetter(out.front()) || out.front() == '_')) out.insert(0, "_");
    return out;
}

// An attribute type: an SQL type keeps its parentheses and commas ("NUMERIC(10,2)"), a blank
// becomes an underscore ("DOUBLE_PRECISION").
std::string mermaidType(std::string_view type) {
    std::string out;
    for (const char c : type) out += (c == '(' || c == ')' || c == ',') ? c : mermaidWord(std::string(1, c)).back();
    if (!(isAsciiLetter(out.front()) || out.front() == '_')) out.insert(0, "_");
    return out;
}

// A comment in double quotes, which it cannot hold: they become single quotes.
std::string mermaidComment(std::string_view text) {
    std::string out = "\"";
    for (const char c : oneLine(text)) out += c == '"' ? '\'' : c;
    out += '"';
    return out;
}

void mermaidEntityBlock(std::string& out, const DiagramTable& t) {
    const std::string entity = mermaidEntity(t.structure.name);
    if (t.table.columns.empty()) {
        out += "    " + entity + "\n";
        return;
    }
    out += "    " + entity + " {\n";
    for (const SchemaColumn& c : t.table.columns) {
        const std::string word = mermaidWord(c.name);
        std::vector<std::string> markers;
        if (t.inKey(IndexKind::Primary, c.name)) markers.push_back("PK");
        if (t.inKey(IndexKind::Unique, c.name)) markers.push_back("UK");
        std::vector<std::string> parts;
        if (word != c.name) parts.push_back(c.name + ":");
        if (const DictionaryElement* e = t.element(c.name)) parts.push_back(e->description);
        // Mermaid draws no indexes: the comment names those the column is part of.
        std::vector<std::string> indexes;
        for (const SchemaIndex& i : t.table.indexes)
            if (i.kind == IndexKind::Plain && std::ranges::any_of(i.columns, [&](const IndexColumn& k) { return k.name == c.name; }))
                indexes.push_back("key " + i.name);
        if (!indexes.empty()) parts.push_back("[" + joined(indexes, ", ") + "]");
        out += "        " + mermaidType(sqlTypeText(c.type, SqlDialect::Postgresql)) + " " + word;
        if (!markers.empty()) out += " " + joined(markers, ", ");
        if (const std::string comment = joined(parts, " "); !comment.empty()) out += " " + mermaidComment(comment);
        out += '\n';
    }
    out += "    }\n";
}

}  // namespace

bool isTableStructure(const DictionaryStructure& s) { return trim(s.category) == "Table"; }

std::string exportDbml(const ProjectDictionary& d) {
    const DesignedSchema design = designSchema(d, SqlDialect::Postgresql);
    std::string out = "// Project " + formatNumber(d.number) + ": " + oneLine(d.name) + "\n";
    forEachTable(d, design, [&](const DiagramTable& t) { dbmlTable(out, t); });
    return out;
}

std::string exportMermaid(const ProjectDictionary& d) {
    const DesignedSchema design = designSchema(d, SqlDialect::Postgresql);
    std::string out = "erDiagram\n    %% Project " + formatNumber(d.number) + ": " + oneLine(d.name) + "\n";
    forEachTable(d, design, [&](const DiagramTable& t) { mermaidEntityBlock(out, t); });
    return out;
}

}  // namespace zeb::commands
