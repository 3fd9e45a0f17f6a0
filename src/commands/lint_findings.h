#pragma once
// The checks of `zebdict lint`: what the five files hold that the program's own forms would not
// have left, or that a user would want to hear about before exporting.
#include <optional>
#include <string>
#include <vector>

namespace zeb::commands {

enum class LintKind {
    KeyWithoutElement,         // a key names an element its structure does not have
    ElementWithoutStructure,   // left behind under a structure name that no longer exists
    KeyWithoutStructure,       // the same for a key
    StructureWithoutProject,   // a structure of a project number that no longer exists
    LibraryDrift,              // an element named like a library entry differs from it
    NamesDifferInCase,         // two names of one scope differ only in case
    NamesDifferInTrailingBlanks,  // two records of one scope whose names differ only in trailing blanks
    EmptyName,                 // a project, structure, element, key or library entry without a name
    SchemaTextNotUnderstood,   // a table's rules, key or narrative text that is not in the documented form
};

// The kind's stable name in the output: "key-without-element", ...
const char* lintKindName(LintKind kind);

struct LintFinding {
    LintKind kind;
    // Where: the record kind ("project", "structure", "element", "key", "library entry"), its
    // project (none for a library entry), its structure (for elements and keys) and its name.
    std::string record;
    std::optional<double> project;
    std::string structure;
    std::string name;
    std::string message;  // what is wrong, for a person
    friend bool operator==(const LintFinding&, const LintFinding&) = default;
};

struct LintOutcome {
    bool read = true;   // false: a file could not be read (or the project does not exist)
    std::string error;  // then why
    std::vector<LintFinding> findings;
};

// Checks the dictionary files bound as the program's files: all of them, or only the records
// of project `project` (the library is always read whole, for the drift check). A project that
// neither exists nor has records left is an error.
LintOutcome lintDictionary(std::optional<double> project);

// One line for a person: `key-without-element: project 1, structure "Kunden", key "ByCity": ...`.
std::string lintLine(const LintFinding& f);

}  // namespace zeb::commands
