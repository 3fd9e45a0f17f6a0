#pragma once
// Where the dictionary files live, chosen the same way by the interactive program and by every
// command: the SQLite files of the current directory.
#include <memory>
#include <string>

#include "runtime/records/record_file.h"

namespace zeb {

struct StorageChoice {
    std::unique_ptr<RecordDriver> driver;  // null when the choice failed
    std::string error;                     // why, for the user
};

StorageChoice chooseStorage();

}  // namespace zeb
