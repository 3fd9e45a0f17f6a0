#pragma once
// Reading one project's data dictionary out of the five files, for the commands. The files are
// the program's own (ProjectFile() ...), bound by the caller (bindCommandStorage); they are
// opened for shared use and stay open, as in the interactive program. A file that does not
// exist yet counts as an empty one: a command that only reads never creates a data file.
//
// Texts come out as UTF-8 (the record buffers hold code page 437; cp437::fromUtf8 turns them
// back), without their trailing blanks; leading blanks stay (a category " Screen" is read as
// stored).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/project_dictionary.h"
#include "runtime/records/record_file.h"

namespace zeb::commands {

enum class StorageUse {
    Any,     // a command that may make the files (as the interactive program does)
    Reading, // a command that reads a dictionary: a server schema that holds none of the five
             // tables is an error (a misspelt ZEBDICT_SCHEMA), not an empty dictionary
};

// Binds the five files to the storage every command uses (zeb::chooseStorage). false, with the
// reason in `error`, when no storage could be chosen, or it holds no dictionary to read. (SQLite
// files a directory never used count as empty: the directory is where the user works.)
bool bindCommandStorage(std::string& error, StorageUse use = StorageUse::Any);

// Opens `file` for shared reading. `missing` tells a file that does not exist (not an error).
// false, with "<FILE>: <the services' text>" in `error`, when the file cannot be used.
bool openForReading(RecordFile& file, bool& missing, std::string& error);
// Opens `file` for shared writing, making it when it does not exist yet.
bool openForWriting(RecordFile& file, std::string& error);

// Reads the records of project `project` of `file` (whose field 0 is the project number) in
// order of `key` (which begins with it), from the project's first record to its last, calling
// `each` with each record in the buffers. The file is opened first (openForReading); one that
// does not exist has no records. false, with the reason in `error`, when a read fails.
bool readProjectRecords(RecordFile& file, int key, double project, const std::function<void()>& each,
                        std::string& error);
// The same for every record of the file.
bool readAllRecords(RecordFile& file, int key, const std::function<void()>& each, std::string& error);

// A STRING field or memo of a buffer as the dictionary keeps it: UTF-8 without trailing blanks.
std::string dictionaryText(std::string_view bytes);
// The same for field `field` (kMemoField: the memo) of the file's current record, as another tool
// stored it where the buffers could not hold it exactly.
std::string dictionaryText(const RecordFile& file, int field);
template <std::size_t N>
std::string dictionaryText(const char (&field)[N]) {
    return dictionaryText(std::string_view(field, N));
}

struct LoadOutcome {
    enum class Result {
        Loaded,
        NoSuchProject,  // no PROJECT record with that number
        FileError,      // a file could not be opened or read
    };
    Result result = Result::Loaded;
    std::string error;  // for the user: "project 7 does not exist", "ELEMENTS: ..."
    explicit operator bool() const { return result == Result::Loaded; }
};

// A number as a person writes it, in the fewest digits that read back as the same value:
// "7", "10.25".
std::string formatNumber(double value);

// Fills `out` with project `project`: its name, its structures in key order, each with its
// elements in column order (column_order.h) and its keys in key order, memos included. Elements and keys whose structure does not
// exist are not part of it (lint reports them). On failure `out` is left cleared.
LoadOutcome loadProjectDictionary(double project, model::ProjectDictionary& out);

// Fills `out` with every entry of the field-type library in key order (the library is shared by
// all projects; the ones that define a type are the types a project's elements can name). A
// library file that does not exist yet has no entries. false with the reason in `error`.
bool loadLibrary(std::vector<model::DictionaryLibraryEntry>& out, std::string& error);

}  // namespace zeb::commands
