#pragma once
// The work-list form of the children of the structure in the STRUCTURE buffer (its elements,
// its keys): the structure is held while the form is open.
#include <cstddef>
#include <string>
#include <vector>

#include "model/work_list_file.h"
#include "forms/work_list_form.h"

// A work-list form over `family`, with the structure as its held parent.
WorkListFormSettings structureChildForm(ChildFamily family, std::size_t lineSize, std::vector<std::string> headings);
