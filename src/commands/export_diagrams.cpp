#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "model/schema_fields.h"
#include "commands/export_formats.h"
#include "commands/project_dictionary_load.h"
#include "runtime/text/strings.h"

// The diagram formats draw the structures of category "Table": DBML for dbdiagram.io and the
// tools around it, Mermaid `erDiagram` for the code-hosting sites that draw it in Markdown.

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

std::string trimmedText(std::string_view text) { return std::string(trim(text)); }

// Line breaks become blanks: a diagram note or comment is one line.
std::string oneLine(std::string_view text) {
    std::string out;
    for (const char c : text) out += (c == '\r' || c == '\n') ? ' ' : c;
    return out;
}

// ---- DBML ------------------------------------------------------------------------------------

// A table, column or type name: as it is when plain, otherwise in double quotes.
std::string dbmlName(std::string_view name) {
    if (isPlainIdentifier(name)) return std::string(name);
    std::string out = "\"";
    for (const char c : name) {
        if (c == '"' || c == '\\') out += '\\';
        out += (c == '\r' || c == '\n') ? ' ' : c;
    }
    out += '"';
    return out;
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

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (const std::string& part : parts) {
        if (part.empty()) continue;
        if (!out.empty()) out += separator;
        out += part;
    }
    return out;
}

std::string columnNote(const model::DictionaryElement& e) {
    std::vector<std::string> facts;
    if (!e.format.empty()) facts.push_back("format " + e.format);
    if (e.length != 0) facts.push_back("length " + formatNumber(e.length));
    std::string note = oneLine(e.description);
    if (!facts.empty()) note += (note.empty() ? "" : " ") + std::string("(") + joined(facts, ", ") + ")";
    return note;
}

std::set<std::string> elementNames(const model::DictionaryStructure& s) {
    std::set<std::string> names;
    for (const model::DictionaryElement& e : s.elements) names.insert(e.name);
    return names;
}

void dbmlTable(std::string& out, const model::DictionaryStructure& s) {
    out += "\nTable " + dbmlName(s.name) + " {\n";
    for (const model::DictionaryElement& e : s.elements) {
        const std::string type = trimmedText(e.dataType);
        out += "  " + dbmlName(e.name) + " " + (type.empty() ? std::string("unknown") : dbmlName(type));
        if (const std::string note = columnNote(e); !note.empty()) out += " [note: " + dbmlString(note) + "]";
        out += '\n';
    }
    const std::string tableNote = joined({oneLine(s.description), oneLine(s.narrative)}, " - ");
    if (!tableNote.empty()) out += "  Note: " + dbmlString(tableNote) + "\n";

    // An index must name columns of its table (a key on several lists them, ddl_key_columns.h);
    // a key on an element the table lacks is left out with a comment (lint reports it).
    const std::set<std::string> columns = elementNames(s);
    std::string indexes, leftOut;
    for (const model::DictionaryKey& k : s.keys) {
        const std::vector<model::IndexColumn> keyColumns = model::keyColumnsOf(k.element, k.order);
        const bool known = !keyColumns.empty() && std::ranges::all_of(keyColumns, [&](const model::IndexColumn& c) {
            return columns.contains(c.name);
        });
        if (!known) {
            leftOut += "  // key " + oneLine(k.name) + " names no column of this table\n";
            continue;
        }
        std::vector<std::string> names;
        for (const model::IndexColumn& c : keyColumns) names.push_back(dbmlName(c.name));
        const std::string indexed = names.size() == 1 ? names.front() : "(" + joined(names, ", ") + ")";
        std::vector<std::string> settings{"name: " + dbmlString(k.name)};
        if (const std::string note = joined({joined({trimmedText(k.order), trimmedText(k.type)}, " "),
                                             oneLine(k.description)}, ": ");
            !note.empty())
            settings.push_back("note: " + dbmlString(note));
        indexes += "    " + indexed + " [" + joined(settings, ", ") + "]\n";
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
        const bool refused = c == '"' || c == '%' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
        out += refused ? '_' : c;
    }
    if (out.size() == 1) out += '_';
    out += '"';
    return out;
}

// An attribute type or name: Mermaid takes neither in quotes, so every character other than an
// ASCII letter, digit, underscore or hyphen becomes an underscore, and a leading digit or
// hyphen gets one in front.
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

// A comment in double quotes, which it cannot hold: they become single quotes.
std::string mermaidComment(std::string_view text) {
    std::string out = "\"";
    for (const char c : oneLine(text)) out += c == '"' ? '\'' : c;
    out += '"';
    return out;
}

void mermaidEntityBlock(std::string& out, const model::DictionaryStructure& s) {
    const std::string entity = mermaidEntity(s.name);
    if (s.elements.empty()) {
        out += "    " + entity + "\n";
        return;
    }
    std::map<std::string, std::vector<std::string>> keysOf;
    for (const model::DictionaryKey& k : s.keys)
        for (const model::IndexColumn& c : model::keyColumnsOf(k.element, k.order)) keysOf[c.name].push_back("key " + k.name);
    out += "    " + entity + " {\n";
    for (const model::DictionaryElement& e : s.elements) {
        const std::string type = trimmedText(e.dataType);
        const std::string word = mermaidWord(e.name);
        std::vector<std::string> parts;
        if (word != e.name) parts.push_back(e.name + ":");
        parts.push_back(columnNote(e));
        if (const auto keys = keysOf.find(e.name); keys != keysOf.end())
            parts.push_back("[" + joined(keys->second, ", ") + "]");
        const std::string comment = joined(parts, " ");
        out += "        " + mermaidWord(type.empty() ? "unknown" : type) + " " + word;
        if (!comment.empty()) out += " " + mermaidComment(comment);
        out += '\n';
    }
    out += "    }\n";
}

}  // namespace

bool isTableStructure(const model::DictionaryStructure& s) { return trim(s.category) == "Table"; }

std::string exportDbml(const model::ProjectDictionary& d) {
    std::string out = "// Project " + formatNumber(d.number) + ": " + oneLine(d.name) + "\n";
    for (const model::DictionaryStructure& s : d.structures)
        if (isTableStructure(s)) dbmlTable(out, s);
    return out;
}

std::string exportMermaid(const model::ProjectDictionary& d) {
    std::string out = "erDiagram\n    %% Project " + formatNumber(d.number) + ": " + oneLine(d.name) + "\n";
    for (const model::DictionaryStructure& s : d.structures)
        if (isTableStructure(s)) mermaidEntityBlock(out, s);
    return out;
}

}  // namespace zeb::commands
