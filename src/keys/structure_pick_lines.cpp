/*
 * Lays out the structure picker's text by fixed column, so that the vertical lines of an entry
 * stand under junctions of the rule. An entry is made from what the two buffers hold at the call,
 * so the structure and its project must both be current by then.
 */
#include "keys/structure_pick_lines.h"

#include "model/files.h"
#include "runtime/screen/glyphs.h"
#include "runtime/text/picture.h"
#include "runtime/text/strings.h"

namespace {

constexpr std::size_t kLineSize = 104;
const zeb::Picture kNumber = *zeb::parsePicture("@n5");
const std::string kSeparator = std::string(" ") + static_cast<char>(zeb::glyph::kVertical) + " ";

std::string rule() {
    std::string line(kLineSize, static_cast<char>(zeb::glyph::kHorizontal));
    // Positions count from 1: a blank, 20 name characters and the separator's own blank fill 22
    // columns, so the first vertical line is in column 23.
    for (const std::size_t junction : {23, 36, 69, 92}) line[junction - 1] = static_cast<char>(zeb::glyph::kTeeDown);
    return line;
}

}  // namespace

std::vector<std::string> structurePickHeadings() {
    return {"   Structure             Category         Project Name                 No", rule()};
}

std::string structurePickLine() {
    const double number = PRO.PROJECT_NO;
    const std::string line = " " + std::string(text(STR.STRUCTURE).substr(0, 20)) + kSeparator +
                             std::string(text(STR.CATEGORY)) + kSeparator +
                             std::string(text(PRO.PROJECT_NAME).substr(0, 30)) + kSeparator +
                             zeb::formatNumber(kNumber, number);
    return zeb::fit(line, kLineSize);
}
