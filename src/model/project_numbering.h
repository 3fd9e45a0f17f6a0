#pragma once
// The number of a new project: one above the highest project number still in use, 1 when none
// is. A deleted project's structures, elements and keys stay in their files, so their numbers
// count as used too: otherwise the next project would take over the dictionary of a deleted one.
// The project form and `zebdict project add` both number by this rule.
#include <string_view>

#include "runtime/core/status.h"

// Reads the last record by the first key of PROJECT, STRUCTURE, ELEMENTS and KEYS_INDX (each
// key starts with the project number); the four files must be open. The PROJECT record buffer
// and memo are cleared on the way; the buffers of the other three files are left as they were.
// Ok with the number in `number`, or the status of the read that failed, with `failedFile`
// naming its file (errorText() tells more).
zeb::Status NextFreeProjectNumber(double& number, std::string_view& failedFile);
