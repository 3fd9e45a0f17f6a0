#include <algorithm>

#include "commands/export_design.h"
#include "commands/export_formats.h"
#include "commands/project_dictionary_load.h"
#include "runtime/text/printable.h"
#include "runtime/text/strings.h"

namespace zeb::commands {
namespace {

bool startsMarkup(char c) {
    switch (c) {
        case '\\': case '|': case '*': case '_': case '`': case '[': case ']': case '<': case '>':
        case '#': case '~': case '&':
            return true;
        default:
            return false;
    }
}

// Plain text: printable ASCII that starts no markup.
bool plain(char c) { return c >= 0x20 && c < 0x7F && !startsMarkup(c); }

// ASCII that printable() writes as it is.
bool printableAscii(char c) { return c >= 0x20 && c < 0x7F; }

// `text`, which holds no line break, with its markup characters escaped.
void appendMarkupEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        if (startsMarkup(c)) out += '\\';
        out += c;
    }
}

// Text that Markdown shows as it is, inside a table cell or after a label: the characters that
// would start emphasis, code, links or HTML, or end a cell, are escaped; a line break becomes
// <br> so that a memo stays in its cell; other characters a terminal acts upon are written out
// (printable), and the backslashes of what that writes are escaped in turn. Runs of plain text,
// nearly all of a dictionary, are copied whole.
void appendEscaped(std::string& out, std::string_view stored) {
    for (std::size_t i = 0; i < stored.size();) {
        const std::size_t run = std::find_if_not(stored.begin() + static_cast<std::ptrdiff_t>(i), stored.end(), plain) -
                                stored.begin();
        out.append(stored.substr(i, run - i));
        if ((i = run) == stored.size()) break;
        const char c = stored[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n') ++i;
            out += "<br>";
            ++i;
        } else if (printableAscii(c)) {
            out += '\\';
            out += c;
            ++i;
        } else {
            // Controls and other bytes up to the next printable ASCII or line break: a UTF-8
            // sequence never holds those, so printable() sees each one whole.
            std::size_t end = i;
            while (end < stored.size() && !printableAscii(stored[end]) && stored[end] != '\r' && stored[end] != '\n') ++end;
            appendMarkupEscaped(out, printable(stored.substr(i, end - i)));
            i = end;
        }
    }
}

std::string escaped(std::string_view text) {
    std::string out;
    appendEscaped(out, text);
    return out;
}

void row(std::string& out, std::initializer_list<std::string_view> cells) {
    out += '|';
    for (std::string_view cell : cells) {
        out += ' ';
        appendEscaped(out, cell);
        out += " |";
    }
    out += '\n';
}

void detail(std::string& out, std::string_view label, std::string_view value) {
    if (value.empty()) return;
    out += "- **";
    out += label;
    out += ":** ";
    appendEscaped(out, value);
    out += '\n';
}

// A heading `title`, then a table of `items` (`heading` holds its heading and alignment rows;
// `writeRow` adds one row), or a line saying there are none.
template <class Item, class WriteRow>
void table(std::string& out, std::string_view title, const std::vector<Item>& items, std::string_view heading,
           WriteRow writeRow) {
    out += "\n### ";
    out += title;
    out += "\n\n";
    if (items.empty()) {
        out += "No " + lower(title) + ".\n";
        return;
    }
    out += heading;
    for (const Item& item : items) writeRow(item);
}

// What the table's design says beyond the elements' fields: each column's SQL type and
// constraints, and where its foreign keys point.
void designSections(std::string& out, const model::Schema& schema, const model::SchemaTable& t) {
    table(out, "Columns", t.columns,
          "| Column | SQL type | Not null | Default | Checks | Keys |\n"
          "|---|---|---|---|---|---|\n",
          [&](const model::SchemaColumn& c) {
              row(out, {c.name, c.typeName.empty() ? model::sqlTypeText(c.type, model::SqlDialect::Postgresql) : c.typeName,
                        c.notNull ? "yes" : "no", c.defaultValue.value_or(""), checksText(c.checks),
                        keyMarkers(columnKeys(t, c.name))});
          });
    if (!t.foreignKeys.empty())
        table(out, "Relationships", t.foreignKeys,
              "| Foreign key | Columns | References | Actions |\n"
              "|---|---|---|---|\n",
              [&](const model::ForeignKey& fk) {
                  row(out, {fk.name, joined(fk.columns, ", "), referenceText(schema, fk), actionsText(fk)});
              });
    if (!t.checks.empty()) {
        out += "\n### Table checks\n\n";
        for (const model::Check& c : t.checks) {
            out += "- ";
            appendEscaped(out, c.name.empty() ? c.expression : c.name + ": " + c.expression);
            out += '\n';
        }
    }
}

void structureSection(std::string& out, const ProjectExport& p, const model::DictionaryStructure& s) {
    out += "\n## ";
    out += s.name.empty() ? std::string("(no name)") : escaped(s.name);
    out += "\n\n";
    detail(out, "Description", s.description);
    detail(out, "Category", s.category);
    detail(out, "Active", s.status ? "yes" : "no");
    detail(out, "Narrative", s.narrative);

    table(out, "Elements", s.elements,
          "| Element | Description | Data type | Format | Length | Column | Used | Use | Rules | Comments |\n"
          "|---|---|---|---|---:|---:|---|---|---|---|\n",
          [&](const model::DictionaryElement& e) {
              row(out, {e.name, e.description, e.dataType, e.format, formatNumber(e.length), formatNumber(e.column),
                        e.fieldUsed ? "yes" : "no", e.use, e.rules, e.comments});
          });
    table(out, "Keys", s.keys,
          "| Key | Description | Element | Order | Type | Comments |\n"
          "|---|---|---|---|---|---|\n",
          [&](const model::DictionaryKey& k) { row(out, {k.name, k.description, k.element, k.order, k.type, k.comments}); });
    if (const model::SchemaTable* t = designedTable(p, s)) designSections(out, p.design.schema, *t);
}

}  // namespace

std::string exportMarkdown(const ProjectExport& p) {
    const model::ProjectDictionary& d = p.dictionary;
    std::string out = "# Project " + formatNumber(d.number) + ": " + escaped(d.name) + "\n";
    if (d.structures.empty()) out += "\nNo structures.\n";
    for (const model::DictionaryStructure& s : d.structures) structureSection(out, p, s);
    return out;
}

}  // namespace zeb::commands
