#pragma once
// The start-up picture "Logo.pcx" as screen cells.
#include <vector>

#include "runtime/core/cell.h"

// The picture from the current directory, else from the program's data directory (beside the
// binary, or ../share/zebdict from it); blank cells when it is missing or damaged.
std::vector<zeb::Cell> logoCells(int rows, int cols);
