#pragma once
// The copy of `zebdict copy` (commands.h) between two storage drivers, for the command and its
// tests.
#include <iosfwd>

#include "runtime/records/record_file.h"

namespace zeb::commands {

enum class CopyDirection { ToServer, FromServer };

// The copy between the current directory's files (`local`) and the server's, as the command
// runs it: the records of each file on `out`, errors on `err`; returns the exit status.
int runCopy(CopyDirection direction, bool replace, RecordDriver& local, RecordDriver& server, std::ostream& out,
            std::ostream& err);

}  // namespace zeb::commands
