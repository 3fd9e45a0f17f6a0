#include <nlohmann/json.hpp>
#include <variant>

#include "commands/json_dictionary.h"
#include "commands/json_fields.h"
#include "commands/json_number.h"
#include "commands/json_text.h"

// The document is written as it goes rather than built as a tree first: a project of 50,000
// elements would otherwise make half a million values only to print them. Texts and numbers
// are still written by nlohmann-json, so escaping and number forms are the library's; the
// layout is that of its dump with an indent of two.

namespace zeb::commands {
namespace {

using nlohmann::json;

void appendNumber(std::string& out, double value) { out += jsonNumber(value).dump(); }

// One object of the document at indentation `indent`: its fields are added in order.
class ObjectWriter {
public:
    ObjectWriter(std::string& out, int indent) : out_(out), indent_(indent) { out_ += '{'; }

    void value(std::string_view name, const std::string& v) { appendJsonText(field(name), v); }
    void value(std::string_view name, double v) { appendNumber(field(name), v); }
    void value(std::string_view name, bool v) { field(name) += v ? "true" : "false"; }
    // The fields of `record` as the table `fields` names them.
    template <class Record, std::size_t N>
    void fields(const Record& record, const JsonField<Record> (&fields)[N]) {
        for (const JsonField<Record>& f : fields)
            std::visit([&](auto member) { value(f.name, record.*member); }, f.member);
    }
    // A list of `items`, each written by `write(out, indent, item)` as an object.
    template <class Item, class Write>
    void list(std::string_view name, const std::vector<Item>& items, Write write) {
        std::string& out = field(name);
        if (items.empty()) {
            out += "[]";
            return;
        }
        out += '[';
        for (std::size_t i = 0; i < items.size(); ++i) {
            out += i == 0 ? "\n" : ",\n";
            out.append(static_cast<std::size_t>(indent_ + 4), ' ');
            write(out, indent_ + 4, items[i]);
        }
        out += '\n';
        out.append(static_cast<std::size_t>(indent_ + 2), ' ');
        out += ']';
    }
    // The field `name`, for a value of its own; returns where to write it.
    std::string& field(std::string_view name) {
        out_ += first_ ? "\n" : ",\n";
        first_ = false;
        out_.append(static_cast<std::size_t>(indent_ + 2), ' ');
        appendJsonText(out_, name);
        out_ += ": ";
        return out_;
    }
    void end() {
        if (!first_) {
            out_ += '\n';
            out_.append(static_cast<std::size_t>(indent_), ' ');
        }
        out_ += '}';
    }

private:
    std::string& out_;
    int indent_;
    bool first_ = true;
};

template <class Record, std::size_t N>
void writeObject(std::string& out, int indent, const Record& record, const JsonField<Record> (&fields)[N]) {
    ObjectWriter o(out, indent);
    o.fields(record, fields);
    o.end();
}

void writeStructure(std::string& out, int indent, const model::DictionaryStructure& s) {
    ObjectWriter o(out, indent);
    o.fields(s, kStructureJsonFields);
    o.list("elements", s.elements, [](std::string& to, int at, const model::DictionaryElement& e) {
        writeObject(to, at, e, kElementJsonFields);
    });
    o.list("keys", s.keys, [](std::string& to, int at, const model::DictionaryKey& k) { writeObject(to, at, k, kKeyJsonFields); });
    o.end();
}

}  // namespace

std::string exportJson(const model::ProjectDictionary& d) {
    std::string out;
    ObjectWriter document(out, 0);
    document.value("version", static_cast<double>(kDictionaryJsonVersion));
    writeObject(document.field("project"), 2, d, kProjectJsonFields);
    document.list("structures", d.structures, writeStructure);
    document.end();
    out += '\n';
    return out;
}

}  // namespace zeb::commands
