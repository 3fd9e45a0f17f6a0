#pragma once
// The program's five record files, each bound to its global buffer (records.h), all made by
// one driver. Start-up binds them to the SQLite driver on the current directory; tests bind a
// driver on a temporary directory. A file that is used before any binding is bound to the
// SQLite driver on the current directory.
#include <memory>

#include "model/records.h"
#include "runtime/records/record_file.h"

zeb::RecordFile& ProjectFile();
zeb::RecordFile& StructureFile();
zeb::RecordFile& ElementsFile();
zeb::RecordFile& KeysIndxFile();
zeb::RecordFile& LibraryFile();

// Makes the five files anew through `driver` (which they keep); files bound before are closed.
void bindDictionaryFiles(std::unique_ptr<zeb::RecordDriver> driver);

// Clears the five record buffers and their memos: ELEMENTS, KEYS_INDX, LIBRARY, PROJECT,
// STRUCTURE, in that order (strings to blanks, numbers and dates to 0).
void InitRecordBuffers();

// Clearing a file's record buffer and memo buffer, as every form does before it adds.
using zeb::clearBuffers;
