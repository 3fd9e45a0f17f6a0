#pragma once
// Copies the five dictionary files from one storage driver to another: all of them or, when
// anything fails, none. Both sides are opened exclusively, so that nobody changes them while
// the copy runs and the five files are copied as of one moment. Each file is read and written
// in a transaction of its own; the destination's transactions are committed only once every
// file has been written, and a commit that fails after others succeeded is undone on those.
//
// Records are copied in the order of their record ids. A destination gives them ids of its
// own (a record file has no way to add a record under a given id), so the ids change but keep
// their order, and records with equal keys (the library's) keep theirs in every list.
#include <string>
#include <vector>

#include "runtime/records/record_file.h"

namespace zeb::commands {

struct CopyOptions {
    bool replace = false;  // empty the destination's files first; otherwise they must be empty
    int waitSeconds = 5;   // for each transaction to start
    // The two sides as messages name them: "PROJECT of the server: ..."
    std::string sourceName = "the source";
    std::string destinationName = "the destination";
};

struct CopiedFile {
    std::string name;  // PROJECT, STRUCTURE, ...
    long records = 0;
};

struct CopyOutcome {
    enum class Result {
        Copied,
        NotEmpty,      // the destination holds records and replace was not asked for
        FileError,     // a file of either side could not be opened
        NoDictionary,  // the source has none of the five files: nothing to copy, nothing replaced
        Failed,        // the copy failed and the destination was left as it was
        Inconsistent,  // a commit failed and the files committed before it could not be restored
    };
    Result result = Result::Copied;
    std::string error;               // for the user, when the result is not Copied
    std::vector<CopiedFile> files;   // the five files: records copied, or found in the destination
};

CopyOutcome copyDictionary(RecordDriver& source, RecordDriver& destination, const CopyOptions& options = {});

}  // namespace zeb::commands
