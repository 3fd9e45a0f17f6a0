#pragma once
// The children of the structure in the STRUCTURE buffer (its elements, its keys): the records
// of a file that begin with the structure's project number and name.
#include <functional>
#include <string>

#include "model/work_list_file.h"
#include "runtime/records/record_file.h"

// The records of `children` (fields 0 and 1: the project number and the structure's name) that
// belong to STR, by the unique key `key`; `line` is the list line of the child in the buffer.
ChildFamily structureChildren(zeb::RecordFile& children, int key, std::function<std::string()> line);

// The structures of the project in PRO (STRUCTURE by its unique key), with `line` as the list
// line of the structure in the buffer.
ChildFamily projectStructures(std::function<std::string()> line);
