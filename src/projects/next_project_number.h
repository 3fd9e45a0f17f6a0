#pragma once
// The number of a new project for the project form (dictionary/project_numbering.h tells the
// rule): the four files are opened through the open-file guard first.
#include <optional>

// The PROJECT record buffer and memo are cleared on the way; the buffers of the other three
// files are left as they were. nullopt when a file could not be read; the user has been told
// why.
std::optional<double> NextProjectNumber();
