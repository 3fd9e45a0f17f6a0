/*
 * Opens the structure picker for element entry. It supplies the title, button columns, headings
 * and line builder, and passes UpdateElements as the action. The line builder reads the current
 * STR and PRO buffers, so both must hold the row being shown.
 */
#include "elements/select_structure_for_elements.h"

#include <cmath>

#include "model/files.h"
#include "pickers/structure_picker.h"
#include "elements/update_elements.h"
#include "runtime/screen/glyphs.h"
#include "runtime/text/picture.h"
#include "runtime/text/strings.h"

namespace {

constexpr std::size_t kLineSize = 80;
const zeb::Picture kNumber = *zeb::parsePicture("@n5");
const std::string kSeparator = std::string(" ") + static_cast<char>(zeb::glyph::kVertical) + " ";

std::vector<std::string> headings() {
    std::string rule(kLineSize, static_cast<char>(zeb::glyph::kHorizontal));
    // Junctions are counted from 1 and must stand over the separators of structureLine: 20
    // characters of name put the first bar at 22, a 10-character category the second at 35, and 30
    // of the project name the third at 68.
    for (const std::size_t junction : {22, 35, 68}) rule[junction - 1] = static_cast<char>(zeb::glyph::kTeeDown);
    return {" Structure               Category     Project                        Number", rule};
}

// Name (first 20 characters), category, project name (first 30) and the structure's project
// number as a whole number: 74 characters, padded to 80.
std::string structureLine() {
    // The project number is cut to a whole number before the picture formats it.
    const double number = std::trunc(STR.PROJECT_NO);
    const std::string line = std::string(text(STR.STRUCTURE).substr(0, 20)) + kSeparator +
                             std::string(text(STR.CATEGORY)) + kSeparator +
                             std::string(text(PRO.PROJECT_NAME).substr(0, 30)) + kSeparator +
                             zeb::formatNumber(kNumber, number);
    return zeb::fit(line, kLineSize);
}

}  // namespace

void SelectStructureForElements() {
    PickStructure({.title = "Select Structure for Element Entry",
                   .titleColumn = 24,
                   .updateColumn = 21,
                   .trashColumn = 33,
                   .headings = headings(),
                   .line = structureLine},
                  UpdateElements);
}
