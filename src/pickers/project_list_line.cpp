/*
 * Builds the texts of the project list from nothing but the record passed in: three heading rows,
 * and a line with the project's number, a separator and its name.
 */
#include "pickers/project_list_line.h"

#include "runtime/screen/glyphs.h"
#include "runtime/text/picture.h"

namespace {
constexpr char kVertical = static_cast<char>(zeb::glyph::kVertical);
constexpr char kHorizontal = static_cast<char>(zeb::glyph::kHorizontal);
constexpr char kTeeDown = static_cast<char>(zeb::glyph::kTeeDown);
const zeb::Picture kNumber = *zeb::parsePicture("@n5");
}  // namespace

std::vector<std::string> projectListHeadings() {
    // Six horizontals span the five number columns and the blank after them, so the tee falls in
    // column 7, where projectListLine puts its vertical line.
    return {"         Project", " No      Name", std::string(6, kHorizontal) + kTeeDown + std::string(60, kHorizontal)};
}

std::string projectListLine(const ProjectRecord& project) {
    const double number = project.PROJECT_NO;
    return zeb::formatNumber(kNumber, number) + " " + kVertical + " " +
           std::string(text(project.PROJECT_NAME));
}
