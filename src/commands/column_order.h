#pragma once
// The order of a structure's elements as columns, the same in every command and format: the
// elements with a COLUMN number first, by that number, then those without one (0 or less) by
// name. Elements with equal numbers keep their name order.
#include <vector>

#include "commands/project_dictionary.h"

namespace zeb::commands {

// `elements`, given in name order, put in column order.
void sortInColumnOrder(std::vector<DictionaryElement>& elements);

// Whether `a` comes before `b` as a column; the elements are otherwise taken in name order.
bool columnBefore(const DictionaryElement& a, const DictionaryElement& b);

}  // namespace zeb::commands
