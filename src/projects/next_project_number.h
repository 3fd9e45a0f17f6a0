#pragma once
// The number of a new project: one above the highest project number still in use, 1 when none
// is. A deleted project's structures, elements and keys stay in their files, so their numbers
// count as used too: otherwise the next project would take over the dictionary of a deleted one.
#include <optional>

// Reads the last record by the first key of PROJECT, STRUCTURE, ELEMENTS and KEYS_INDX (each
// key starts with the project number). The PROJECT record buffer and memo are cleared on the
// way; the buffers of the other three files are left as they were. nullopt when a file could
// not be read; the user has been told why.
std::optional<double> NextProjectNumber();
