#include <algorithm>
#include <vector>

#include "commands/diagram_text.h"
#include "commands/export_design.h"
#include "commands/export_formats.h"
#include "commands/project_dictionary_load.h"

// Mermaid's `erDiagram`, which the code-hosting sites draw inside Markdown: the tables as ddl
// designs them, their keys as PK, FK and UK markers and each foreign key as a relationship line.

namespace zeb::commands {
namespace {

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

// An attribute name or type: Mermaid takes neither in quotes, so every character other than an
// ASCII letter, digit, underscore or hyphen (or one of `alsoKept`) becomes an underscore, and a
// leading digit or hyphen gets one in front.
std::string mermaidWord(std::string_view text, std::string_view alsoKept = "") {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && byte < 0xC0) continue;  // a letter of several bytes is one underscore
        const bool kept = isAsciiLetter(c) || isAsciiDigit(c) || c == '_' || c == '-' || alsoKept.find(c) != std::string_view::npos;
        out += kept ? c : '_';
    }
    if (out.empty() || !(isAsciiLetter(out.front()) || out.front() == '_')) out.insert(0, "_");
    return out;
}

// An SQL type keeps its parentheses and commas ("NUMERIC(10,2)"); a blank becomes an underscore
// ("DOUBLE_PRECISION").
std::string mermaidType(std::string_view type) { return mermaidWord(type, "(),"); }

// A text in double quotes, which it cannot hold: they become single quotes.
std::string mermaidQuoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : oneLine(text)) out += c == '"' ? '\'' : c;
    out += '"';
    return out;
}

void entityBlock(std::string& out, const model::DictionaryStructure& s, const model::SchemaTable& t) {
    const std::string entity = mermaidEntity(t.name);
    if (t.columns.empty()) {
        out += "    " + entity + "\n";
        return;
    }
    out += "    " + entity + " {\n";
    for (const model::SchemaColumn& c : t.columns) {
        const std::string word = mermaidWord(c.name);
        const ColumnKeys keys = columnKeys(t, c.name);
        std::vector<std::string> markers;
        if (keys.primary) markers.push_back("PK");
        if (keys.foreign) markers.push_back("FK");
        if (keys.unique) markers.push_back("UK");
        std::vector<std::string> parts;
        if (word != c.name) parts.push_back(c.name + ":");
        const auto element = std::ranges::find(s.elements, c.name, &model::DictionaryElement::name);
        if (element != s.elements.end()) parts.push_back(element->description);
        // Mermaid draws no indexes: the comment names those the column is part of.
        std::vector<std::string> indexes;
        for (const model::SchemaIndex& i : t.indexes)
            if (i.kind == model::IndexKind::Plain &&
                std::ranges::any_of(i.columns, [&](const model::IndexColumn& k) { return !k.expression && k.name == c.name; }))
                indexes.push_back("key " + i.name);
        if (!indexes.empty()) parts.push_back("[" + joined(indexes, ", ") + "]");
        const std::string type = c.typeName.empty() ? model::sqlTypeText(c.type, model::SqlDialect::Postgresql) : c.typeName;
        out += "        " + mermaidType(type) + " " + word;
        if (!markers.empty()) out += " " + joined(markers, ", ");
        if (const std::string comment = joined(parts, " "); !comment.empty()) out += " " + mermaidQuoted(comment);
        out += '\n';
    }
    out += "    }\n";
}

// The referenced table exactly one row (zero or one when the key's columns may be null), the
// referencing table zero or more rows (zero or one when the key's columns are a key of theirs).
void relationships(std::string& out, const model::Schema& schema, const model::SchemaTable& t) {
    for (const model::ForeignKey& fk : t.foreignKeys) {
        if (!model::findTable(schema, fk.table)) {
            out += "    %% foreign key " + oneLine(fk.name) + " of " + oneLine(t.name) + " references " + oneLine(fk.table) +
                   ", which is not a table of the project\n";
            continue;
        }
        const std::string parent = foreignKeyRequired(t, fk) ? "||" : "|o";
        const std::string child = foreignKeyUnique(t, fk) ? "o|" : "o{";
        out += "    " + mermaidEntity(fk.table) + " " + parent + "--" + child + " " + mermaidEntity(t.name) + " : " +
               mermaidQuoted(fk.name) + "\n";
    }
}

}  // namespace

std::string exportMermaid(const ProjectExport& p) {
    std::string out = "erDiagram\n    %% Project " + formatNumber(p.dictionary.number) + ": " + oneLine(p.dictionary.name) + "\n";
    for (const model::DictionaryStructure& s : p.dictionary.structures)
        if (const model::SchemaTable* t = designedTable(p, s)) entityBlock(out, s, *t);
    for (const model::DictionaryStructure& s : p.dictionary.structures)
        if (const model::SchemaTable* t = designedTable(p, s)) relationships(out, p.design.schema, *t);
    return out;
}

}  // namespace zeb::commands
