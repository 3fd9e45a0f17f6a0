/*
 * Orders elements with a stable sort whose comparison treats two unnumbered elements as equal, so
 * they stay in the order they came in.
 */
#include "commands/column_order.h"

#include <algorithm>

namespace zeb::commands {

bool columnBefore(const DictionaryElement& a, const DictionaryElement& b) {
    const bool aNumbered = a.column > 0, bNumbered = b.column > 0;
    if (aNumbered != bNumbered) return aNumbered;
    return aNumbered && a.column < b.column;
}

void sortInColumnOrder(std::vector<DictionaryElement>& elements) {
    std::stable_sort(elements.begin(), elements.end(), columnBefore);
}

}  // namespace zeb::commands
