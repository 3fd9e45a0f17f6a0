#include "elements/element_family.h"

#include <cmath>

#include "model/files.h"
#include "model/structure_children.h"
#include "runtime/screen/glyphs.h"
#include "runtime/text/picture.h"

namespace {

const zeb::Picture kProjectNumber = *zeb::parsePicture("@N5");
const std::string kSeparator = std::string(" ") + static_cast<char>(zeb::glyph::kVertical) + " ";

std::string rule() {
    std::string line(91, static_cast<char>(zeb::glyph::kHorizontal));
    for (const std::size_t junction : {42, 85}) line[junction - 1] = static_cast<char>(zeb::glyph::kTeeDown);
    return line;
}

}  // namespace

ChildFamily elementFamily() { return structureChildren(ElementsFile(), ELE_ELEMENT_KEY, elementLine); }

std::string elementLine() {
    // Built in place: the list is loaded line by line, thousands of them.
    std::string line;
    line.reserve(kElementLineSize);
    line.append(text(ELE.ELEMENT));  // the fields are their full 40 characters
    line += kSeparator;
    line.append(text(ELE.STRUCTURE));
    line += kSeparator;
    // The REAL is made a whole number before the picture formats it.
    line += zeb::formatNumber(kProjectNumber, std::trunc(ELE.PROJECT_NO));
    line.resize(kElementLineSize, ' ');
    return line;
}

std::vector<std::string> elementHeadings() {
    return {"Element Name" + std::string(31, ' ') + "Structure" + std::string(34, ' ') + "Project", rule()};
}
