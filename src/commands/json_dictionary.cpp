#include "commands/json_dictionary.h"

#include <algorithm>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <variant>

#include "commands/json_fields.h"

namespace zeb::commands {
namespace {

using nlohmann::ordered_json;

// Reading: each object is checked against the fields it may have; the first fault ends the
// read with its place in the document.
class Reader {
public:
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

    // Whether `value` at `place` is an object with only the fields `known` and every one of
    // `required`.
    bool object(const ordered_json& value, const std::string& place, const std::vector<std::string_view>& known,
                std::initializer_list<const char*> required) {
        if (!value.is_object()) return fail(place, "not an object");
        for (const auto& [field, _] : value.items())
            if (std::find(known.begin(), known.end(), field) == known.end())
                return fail(join(place, field), "not a field of this document");
        for (const char* r : required)
            if (!value.contains(r)) return fail(join(place, r), "missing");
        return true;
    }

    // Whether `value` at `place` is an object of the fields `fields` (and `more`); those it gives
    // are read into `record`. The first of `fields` must be given.
    template <class Record, std::size_t N>
    bool fields(const ordered_json& value, const std::string& place, Record& record,
                const JsonField<Record> (&fields)[N], std::initializer_list<std::string_view> more = {}) {
        if (!object(value, place, jsonFieldNames(fields, more), {fields[0].name})) return false;
        for (const JsonField<Record>& f : fields)
            std::visit([&](auto member) { read(value, place, f.name, record.*member); }, f.member);
        return !failed();
    }

    // The field `field` of `object` into `out` when it is there and of the kind `is` tells
    // (`kind` names that kind for the error).
    template <class T>
    void field(const ordered_json& object, const std::string& place, const char* field, T& out,
               bool (ordered_json::*is)() const noexcept, const char* kind) {
        if (failed() || !object.contains(field)) return;
        const ordered_json& v = object[field];
        if (!(v.*is)()) {
            fail(join(place, field), kind);
            return;
        }
        out = v.get<T>();
    }
    void read(const ordered_json& o, const std::string& place, const char* f, std::string& out) {
        field(o, place, f, out, &ordered_json::is_string, "not a text");
    }
    void read(const ordered_json& o, const std::string& place, const char* f, double& out) {
        field(o, place, f, out, &ordered_json::is_number, "not a number");
    }
    void read(const ordered_json& o, const std::string& place, const char* f, bool& out) {
        field(o, place, f, out, &ordered_json::is_boolean, "not true or false");
    }
    // The array `field` of `object` (an empty one when it is absent), or null after a fault.
    const ordered_json* array(const ordered_json& object, const std::string& place, const char* field) {
        static const ordered_json empty = ordered_json::array();
        if (failed()) return nullptr;
        if (!object.contains(field)) return &empty;
        const ordered_json& v = object[field];
        if (!v.is_array()) {
            fail(join(place, field), "not a list");
            return nullptr;
        }
        return &v;
    }

    bool fail(const std::string& place, const std::string& reason) {
        if (error_.empty()) error_ = (place.empty() ? std::string("the document") : place) + ": " + reason;
        return false;
    }

    static std::string join(const std::string& place, std::string_view field) {
        return place.empty() ? std::string(field) : place + "." + std::string(field);
    }
    static std::string at(const std::string& place, std::size_t index) {
        return place + "[" + std::to_string(index) + "]";
    }

private:
    std::string error_;
};

// The objects of the list `name` of `value`, each read by `read` into a new item of `items`.
template <class Item, class Read>
void readList(Reader& r, const ordered_json& value, const std::string& place, const char* name,
              std::vector<Item>& items, Read read) {
    const ordered_json* list = r.array(value, place, name);
    if (!list) return;
    const std::string at = Reader::join(place, name);
    for (std::size_t i = 0; i < list->size() && !r.failed(); ++i) read((*list)[i], Reader::at(at, i), items.emplace_back());
}

void readStructure(Reader& r, const ordered_json& v, const std::string& place, model::DictionaryStructure& s) {
    if (!r.fields(v, place, s, kStructureJsonFields, {"elements", "keys"})) return;
    readList(r, v, place, "elements", s.elements, [&](const ordered_json& item, const std::string& at, model::DictionaryElement& e) {
        r.fields(item, at, e, kElementJsonFields);
    });
    readList(r, v, place, "keys", s.keys, [&](const ordered_json& item, const std::string& at, model::DictionaryKey& k) {
        r.fields(item, at, k, kKeyJsonFields);
    });
}

}  // namespace

bool readDictionaryJson(std::string_view text, model::ProjectDictionary& out, std::string& error) {
    out = {};
    const ordered_json document = ordered_json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded()) {
        error = "the document is not well-formed JSON";
        return false;
    }
    Reader r;
    if (r.object(document, "", {"version", "project", "structures"}, {"version", "project"})) {
        const ordered_json& version = document["version"];
        if (!version.is_number_integer() || version.get<long long>() != kDictionaryJsonVersion)
            r.fail("version", "not a version this program reads (" + std::to_string(kDictionaryJsonVersion) + ")");
        if (!r.failed()) r.fields(document["project"], "project", out, kProjectJsonFields);
        readList(r, document, "", "structures", out.structures,
                 [&](const ordered_json& item, const std::string& at, model::DictionaryStructure& s) { readStructure(r, item, at, s); });
    }
    if (r.failed()) {
        out = {};
        error = r.error();
        return false;
    }
    return true;
}

}  // namespace zeb::commands
