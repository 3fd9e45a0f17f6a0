#pragma once
// The number of a new project: one above the highest in the PROJECT file, 1 for an empty file.
#include <optional>

// Reads the last project by PRO:PROJECT_KEY (the record buffer and memo are cleared on the
// way). nullopt when the file could not be read; the user has been told why.
std::optional<double> NextProjectNumber();
