#pragma once
// Writing imported structures into a project the way the screens write them: the project is
// held while its structures are written (so no station has its structure list open), the
// structure records go in through the work-list commit of the project's structures, and each
// structure's elements and keys through the work-list commits of its children, each in its own
// transaction, while that structure is held (so no station has its elements or keys open).
// A structure that exists already is left alone unless it is to be replaced; one that another
// station holds is left alone and reported.
#include <string>
#include <vector>

#include "model/project_dictionary.h"

namespace zeb::commands {

struct ImportOptions {
    bool replace = false;  // replace the elements and keys of structures that exist
    // A structure replaced takes its description, status and narrative from the one given too
    // (a dictionary document); otherwise it keeps its own and only becomes a table.
    bool wholeStructures = false;
    bool dryRun = false;   // tell what would be done, write nothing
    int waitSeconds = 5;   // how long a hold waits for another station, as the forms wait
};

struct StructureOutcome {
    enum class Result {
        Added,
        Replaced,
        Exists,           // left alone: it exists and no replacement was asked for
        Held,             // left alone: another station holds it
        Failed,           // a write failed; `detail` tells what was and was not written
    };
    std::string name;
    Result result = Result::Added;
    std::string detail;
};

struct ImportOutcome {
    enum class Result {
        Done,
        NoSuchProject,
        ProjectHeld,  // another station has the project's structures open
        FileError,
    };
    Result result = Result::Done;
    std::string error;
    std::vector<StructureOutcome> structures;  // in the order given
};

ImportOutcome importStructures(double project, const std::vector<model::DictionaryStructure>& structures,
                               const ImportOptions& options);

}  // namespace zeb::commands
