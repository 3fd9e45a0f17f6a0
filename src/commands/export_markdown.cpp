#include <algorithm>

#include "commands/export_design.h"
#include "commands/export_formats.h"
#include "commands/project_dictionary_load.h"
#include "runtime/text/printable.h"
#include "runtime/text/strings.h"

namespace zeb::commands {
namespace {

// Text that Markdown shows as it is, inside a table cell or after a label: the characters that
// would start emphasis, code, links or HTML, or end a cell, are escaped; a line break becomes
// <br> so that a memo stays in its cell; other characters a terminal acts upon are written out.
void appendEscaped(std::string& out, std::string_view stored) {
    std::string text;
    for (std::size_t start = 0; start <= stored.size();) {
        const std::size_t end = std::min(stored.find_first_of("\r\n", start), stored.size());
        text += printable(stored.substr(start, end - start));
        if (end < stored.size()) text += stored[end];
        start = end + 1;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
            case '\\': case '|': case '*': case '_': case '`': case '[': case ']': case '<': case '>':
            case '#': case '~': case '&':
                out += '\\';
                out += c;
                break;
            case '\r':
                if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
                out += "<br>";
                break;
            case '\n':
                out += "<br>";
                break;
            default:
                out += c;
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
