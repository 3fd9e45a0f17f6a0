#pragma once
// The fields of the dictionary's JSON document, once for writing and reading: each record
// kind's field names in document order with the member each one holds. The first field of each
// kind is the one a document must give (the name; for the project its number).
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/project_dictionary.h"

namespace zeb::commands {

template <class Record>
struct JsonField {
    const char* name;
    std::variant<std::string Record::*, double Record::*, bool Record::*> member;
};

inline const JsonField<model::ProjectDictionary> kProjectJsonFields[] = {
    {"number", &model::ProjectDictionary::number},
    {"name", &model::ProjectDictionary::name},
};

// Followed in the document by the lists "elements" and "keys".
inline const JsonField<model::DictionaryStructure> kStructureJsonFields[] = {
    {"name", &model::DictionaryStructure::name},
    {"description", &model::DictionaryStructure::description},
    {"category", &model::DictionaryStructure::category},
    {"active", &model::DictionaryStructure::status},
    {"narrative", &model::DictionaryStructure::narrative},
};

inline const JsonField<model::DictionaryElement> kElementJsonFields[] = {
    {"name", &model::DictionaryElement::name},         {"description", &model::DictionaryElement::description},
    {"fieldUsed", &model::DictionaryElement::fieldUsed}, {"dataType", &model::DictionaryElement::dataType},
    {"format", &model::DictionaryElement::format},     {"length", &model::DictionaryElement::length},
    {"use", &model::DictionaryElement::use},           {"column", &model::DictionaryElement::column},
    {"rules", &model::DictionaryElement::rules},       {"comments", &model::DictionaryElement::comments},
};

inline const JsonField<model::DictionaryKey> kKeyJsonFields[] = {
    {"name", &model::DictionaryKey::name},   {"description", &model::DictionaryKey::description},
    {"element", &model::DictionaryKey::element}, {"order", &model::DictionaryKey::order},
    {"type", &model::DictionaryKey::type},   {"comments", &model::DictionaryKey::comments},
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
