#include "commands/export_formats.h"
#include "commands/project_dictionary_load.h"

namespace zeb::commands {
namespace {

void appendRow(std::string& out, std::initializer_list<std::string_view> fields) {
    bool first = true;
    for (std::string_view field : fields) {
        if (!first) out += ',';
        first = false;
        out += csvField(field);
    }
    out += "\r\n";
}

}  // namespace

std::string csvField(std::string_view text) {
    const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote) return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

CsvTables exportCsv(const model::ProjectDictionary& d) {
    CsvTables t;
    const std::string project = formatNumber(d.number);
    appendRow(t.structures, {"project", "structure", "description", "category", "active", "narrative"});
    appendRow(t.elements, {"project", "structure", "element", "description", "field_used", "data_type", "format",
                           "length", "use", "column", "rules", "comments"});
    appendRow(t.keys, {"project", "structure", "key", "description", "element", "order", "type", "comments"});
    for (const model::DictionaryStructure& s : d.structures) {
        appendRow(t.structures, {project, s.name, s.description, s.category, s.status ? "1" : "0", s.narrative});
        for (const model::DictionaryElement& e : s.elements)
            appendRow(t.elements, {project, s.name, e.name, e.description, e.fieldUsed ? "1" : "0", e.dataType,
                                   e.format, formatNumber(e.length), e.use, formatNumber(e.column), e.rules,
                                   e.comments});
        for (const model::DictionaryKey& k : s.keys)
            appendRow(t.keys, {project, s.name, k.name, k.description, k.element, k.order, k.type, k.comments});
    }
    return t;
}

}  // namespace zeb::commands
