#include "projects/project_list_line.h"

#include "dictionary/records.h"
#include "runtime/text/picture.h"

namespace {
constexpr char kVertical = static_cast<char>(0xB3);
constexpr char kHorizontal = static_cast<char>(0xC4);
constexpr char kTeeDown = static_cast<char>(0xC2);
}  // namespace

std::vector<std::string> projectListHeadings() {
    return {"         Project", " No      Name", std::string(6, kHorizontal) + kTeeDown + std::string(60, kHorizontal)};
}

std::string projectListLine() {
    const double number = PRO.PROJECT_NO;
    return zeb::formatNumber(*zeb::parsePicture("@n5"), number) + " " + kVertical + " " +
           std::string(text(PRO.PROJECT_NAME));
}
