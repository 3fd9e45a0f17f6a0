/*
 * Builds the project list's headings and its line from the global PROJECT buffer, so the wanted
 * project must be read into it before projectListLine is called.
 */
#include "projects/project_list_line.h"

#include "dictionary/records.h"
#include "runtime/screen/glyphs.h"
#include "runtime/text/picture.h"

namespace {
constexpr char kVertical = static_cast<char>(zeb::glyph::kVertical);
constexpr char kHorizontal = static_cast<char>(zeb::glyph::kHorizontal);
constexpr char kTeeDown = static_cast<char>(zeb::glyph::kTeeDown);
}  // namespace

std::vector<std::string> projectListHeadings() {
    // Six horizontals match five digits and a blank, which puts the tee above the line's separator
    // in column 7.
    return {"         Project", " No      Name", std::string(6, kHorizontal) + kTeeDown + std::string(60, kHorizontal)};
}

std::string projectListLine() {
    const double number = PRO.PROJECT_NO;
    return zeb::formatNumber(*zeb::parsePicture("@n5"), number) + " " + kVertical + " " +
           std::string(text(PRO.PROJECT_NAME));
}
