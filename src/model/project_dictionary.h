#pragma once
// One project's data dictionary as plain values: its structures, each with its elements (in
// column order) and keys (in key order), as the five files hold them (texts without their
// trailing blanks). The commands export, check and compare this; import writes one back
// through the files. What the fields say about a database schema is read and written by
// schema_fields.h, and a project's tables as a schema by project_schema.h.
#include <string>
#include <vector>

namespace zeb::model {

struct DictionaryElement {
    std::string name;         // ELEMENT
    std::string description;
    bool fieldUsed = false;   // FIELDUSED
    std::string dataType;     // DATATYPE
    std::string format;       // FORMAT
    double length = 0;        // LENGTH
    std::string use;          // USE
    double column = 0;        // COLUMN
    std::string rules;        // RULES_TEXT
    std::string comments;     // the memo
    friend bool operator==(const DictionaryElement&, const DictionaryElement&) = default;
};

struct DictionaryKey {
    std::string name;         // KEY_INDEX_NAME
    std::string description;
    std::string element;      // ELEMENT
    std::string order;        // ASC_DESC
    std::string type;         // TYPE_OF_INDEX
    std::string comments;     // the memo
    friend bool operator==(const DictionaryKey&, const DictionaryKey&) = default;
};

struct DictionaryStructure {
    std::string name;         // STRUCTURE
    std::string description;
    std::string category;     // CATEGORY: "Table", "Screen", ...
    bool status = false;      // STATUS
    std::string narrative;    // the memo
    std::vector<DictionaryElement> elements;
    std::vector<DictionaryKey> keys;
    friend bool operator==(const DictionaryStructure&, const DictionaryStructure&) = default;
};

// A field-type library entry (the library is shared by every project).
struct DictionaryLibraryEntry {
    std::string name;         // FIELD_TYPE_DEF
    std::string dataType;     // DATATYPE
    std::string format;       // FORMAT
    double length = 0;        // LENGTH
    std::string text;         // the memo
    friend bool operator==(const DictionaryLibraryEntry&, const DictionaryLibraryEntry&) = default;
};

struct ProjectDictionary {
    double number = 0;        // PROJECT_NO
    std::string name;         // PROJECT_NAME
    std::vector<DictionaryStructure> structures;
    friend bool operator==(const ProjectDictionary&, const ProjectDictionary&) = default;
};

}  // namespace zeb::model
