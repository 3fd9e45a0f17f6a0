#pragma once
// The fields of the dictionary's JSON document, once for writing and reading: each record
// kind's field names in document order with the member each one holds. The first field of each
// kind is the one a document must give (the name; for the project its number).
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "commands/project_dictionary.h"

namespace zeb::commands {

template <class Record>
struct JsonField {
    const char* name;
    std::variant<std::string Record::*, double Record::*, bool Record::*> member;
};

inline const JsonField<ProjectDictionary> kProjectJsonFields[] = {
    {"number", &ProjectDictionary::number},
    {"name", &ProjectDictionary::name},
};

// Followed in the document by the lists "elements" and "keys".
inline const JsonField<DictionaryStructure> kStructureJsonFields[] = {
    {"name", &DictionaryStructure::name},
    {"description", &DictionaryStructure::description},
    {"category", &DictionaryStructure::category},
    {"active", &DictionaryStructure::status},
    {"narrative", &DictionaryStructure::narrative},
};

inline const JsonField<DictionaryElement> kElementJsonFields[] = {
    {"name", &DictionaryElement::name},         {"description", &DictionaryElement::description},
    {"fieldUsed", &DictionaryElement::fieldUsed}, {"dataType", &DictionaryElement::dataType},
    {"format", &DictionaryElement::format},     {"length", &DictionaryElement::length},
    {"use", &DictionaryElement::use},           {"column", &DictionaryElement::column},
    {"rules", &DictionaryElement::rules},       {"comments", &DictionaryElement::comments},
};

inline const JsonField<DictionaryKey> kKeyJsonFields[] = {
    {"name", &DictionaryKey::name},   {"description", &DictionaryKey::description},
    {"element", &DictionaryKey::element}, {"order", &DictionaryKey::order},
    {"type", &DictionaryKey::type},   {"comments", &DictionaryKey::comments},
};

// The names of `fields`, then `more`: every field an object of that kind may have.
template <class Record, std::size_t N>
std::vector<std::string_view> jsonFieldNames(const JsonField<Record> (&fields)[N],
                                             std::initializer_list<std::string_view> more = {}) {
    std::vector<std::string_view> names;
    for (const JsonField<Record>& f : fields) names.push_back(f.name);
    names.insert(names.end(), more.begin(), more.end());
    return names;
}

}  // namespace zeb::commands
