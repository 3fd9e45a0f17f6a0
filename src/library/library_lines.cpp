/*
 * Joins fields of the LIBRARY buffer into list entries and builds the heading rules that fit them.
 * The columns come from the field widths plus the separators, so a change to either means new
 * junction positions in the matching headings function.
 */
#include "library/library_lines.h"

#include <initializer_list>

#include "model/files.h"
#include "runtime/screen/glyphs.h"
#include "runtime/text/picture.h"
#include "runtime/text/strings.h"

namespace {

const zeb::Picture kLength = *zeb::parsePicture("@n6.2");

// The caller chooses what follows the vertical line; the maintenance list puts two blanks after
// the name and one elsewhere.
std::string separator(std::string_view after) {
    return std::string(" ") + static_cast<char>(zeb::glyph::kVertical) + std::string(after);
}

// 54 horizontal line characters with a junction at each of the (1-based) positions.
std::string rule(std::initializer_list<std::size_t> junctions) {
    std::string line(54, static_cast<char>(zeb::glyph::kHorizontal));
    for (const std::size_t j : junctions) line[j - 1] = static_cast<char>(zeb::glyph::kTeeDown);
    return line;
}

}  // namespace

std::string maintenanceLine() {
    // Ten name characters and a blank put the first vertical line in column 12, the first junction
    // of maintenanceHeadings.
    const std::string line = std::string(text(LIB.FIELD_TYPE_DEF).substr(0, 10)) + separator("  ") +
                             std::string(text(LIB.DATATYPE)) + separator(" ") + std::string(text(LIB.FORMAT)) +
                             separator(" ") + zeb::formatField(kLength, zeb::fieldOf(LibraryFile(), LibraryField::LENGTH));
    return zeb::fit(line, 74);
}

std::vector<std::string> maintenanceHeadings() {
    return {"Elememt Type   Data Type       Format        Length", rule({12, 29, 47})};
}

std::string selectionLine() {
    // The name is not cut here, so its 20 characters and a blank put the first vertical line in
    // column 22.
    return std::string(text(LIB.FIELD_TYPE_DEF)) + separator(" ") + std::string(text(LIB.DATATYPE)) + separator(" ") +
           std::string(text(LIB.FORMAT));
}

std::vector<std::string> selectionHeadings() {
    return {"  Field Definition     Data Type       Format", rule({22, 38})};
}
