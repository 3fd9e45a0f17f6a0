#pragma once
// The child forms of the structure in the STRUCTURE buffer (its elements, its keys): the
// children are the records of a file that begin with the structure's project number and name,
// and the structure is held while the form is open.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "dictionary/work_list_file.h"
#include "dictionary/work_list_form.h"
#include "runtime/records/record_file.h"

// The records of `children` (fields 0 and 1: the project number and the structure's name) that
// belong to STR, by the unique key `key`; `line` is the list line of the child in the buffer.
ChildFamily structureChildren(zeb::RecordFile& children, int key, std::function<std::string()> line);

// The structures of the project in PRO (STRUCTURE by its unique key), with `line` as the list
// line of the structure in the buffer.
ChildFamily projectStructures(std::function<std::string()> line);

// A work-list form over those children, with the structure as its held parent.
WorkListFormSettings structureChildForm(ChildFamily family, std::size_t lineSize, std::vector<std::string> headings);
