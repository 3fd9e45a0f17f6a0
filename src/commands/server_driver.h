#pragma once
// The driver of a PostgreSQL server named on the command line, for the commands that work on
// a server beside the current directory.
#include <memory>
#include <string>
#include <string_view>

#include "runtime/records/record_file.h"

namespace zeb::commands {

// The driver on the server at `uri` (a libpq connection string or URI, given with `option`),
// chosen exactly as the program chooses one from ZEBDICT_DATABASE: the same checks, the schema
// ZEBDICT_SCHEMA (default zebdict). Null with the reason in `why`, which names the option, when
// the URI is empty or not one. The server itself is first reached when a file is opened.
std::unique_ptr<RecordDriver> serverDriver(const std::string& uri, std::string_view option, std::string& why);

}  // namespace zeb::commands
