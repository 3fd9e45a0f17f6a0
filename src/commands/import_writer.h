#pragma once
// Writing imported structures into a project so that an import is finished or can be finished:
// the project is held throughout (no station has its structure list open), and each file is
// written in one transaction of its own, in this order: the library's types, the elements, the
// keys, and last the structures. Until the structures' commit the new structures do not exist,
// so a stopped import (a signal, a full disk, a failed commit) leaves the project's structures
// as they were, and the next run of the same import writes every structure it did not add,
// replacing the elements and keys the stopped one left under its name. A structure to replace
// is held while its children are written (no station has its elements or keys open); one that
// exists is left alone unless replacing is asked for.
//
// A dry run takes the same decisions (holds are tried and let go at once) and writes nothing.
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
        Exists,           // left alone: it exists, or another meets it but for case
        Held,             // left alone: another station holds it
        NotWritten,       // the import stopped or failed before the structures' commit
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
        FileError,    // a file could not be opened or read: nothing was written
        Failed,       // a write failed; `error` tells what was written
        Stopped,      // a signal stopped it; `error` tells what was written
    };
    Result result = Result::Done;
    std::string error;
    int signal = 0;                            // Stopped: the signal
    std::vector<StructureOutcome> structures;  // in the order given
    std::vector<std::string> leftOut;          // library types that could not be written
};

// `types` are library entries for the schema's own types: one whose text is in the library
// already is not written again; one named like an entry with another definition is left out.
ImportOutcome importStructures(double project, const std::vector<model::DictionaryStructure>& structures,
                               const std::vector<model::DictionaryLibraryEntry>& types, const ImportOptions& options);

}  // namespace zeb::commands
