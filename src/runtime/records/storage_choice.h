#pragma once
// Where the dictionary files live, chosen the same way by the interactive program and by every
// command: the SQLite files of the current directory, or with ZEBDICT_DATABASE set (a libpq
// connection string or URI) the tables of a PostgreSQL server, in the schema ZEBDICT_SCHEMA
// ("zebdict" when unset).
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/records/record_file.h"

namespace zeb {

inline constexpr const char* kDatabaseSetting = "ZEBDICT_DATABASE";
inline constexpr const char* kSchemaSetting = "ZEBDICT_SCHEMA";

struct StorageChoice {
    std::unique_ptr<RecordDriver> driver;  // null when the choice failed
    std::string error;                     // why, for the user
};

StorageChoice chooseStorage();
// The PostgreSQL driver for `conninfo`, with the checks of chooseStorage; `origin` names where
// the string came from in a message about it (the setting, or a command's option).
StorageChoice chooseServer(const std::string& conninfo, std::string_view origin);

// The directory of the SQLite files: the current directory unless the command line names
// another (`--data DIR`). Set before the storage is chosen.
void setDataDirectory(std::filesystem::path directory);
const std::filesystem::path& dataDirectory();

}  // namespace zeb
