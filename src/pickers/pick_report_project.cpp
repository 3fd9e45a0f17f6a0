/*
 * Runs a browse over the PROJECT file in project number order and leaves the answer in the PROJECT
 * buffers, where the caller reads it. Each list line is made by pickLine from the record the
 * browse has in those buffers at that moment. Nothing is returned, so a caller tells a cancelled
 * pick from a made one by the buffers alone.
 */
#include "pickers/pick_report_project.h"

#include <string>

#include "model/files.h"
#include "runtime/text/picture.h"
#include "runtime/widgets/browse_list.h"
#include "shell/open_file_guard.h"

namespace {

constexpr std::uint8_t kFrameTop = 0x70;

// The project's number in five columns, a blank and its name: 66 characters.
std::string pickLine() {
    // The picture is parsed on the first call and kept, as this runs for each line shown.
    static const zeb::Picture number = *zeb::parsePicture("@n5");
    return zeb::formatNumber(number, PRO.PROJECT_NO) + " " + std::string(text(PRO.PROJECT_NAME));
}

}  // namespace

void PickReportProject() {
    zeb::RecordFile& file = ProjectFile();
    zeb::BrowseList browse(file, PRO_PROJECT_KEY);
    zeb::Window w(25, 46);
    w.blockFrame(zeb::Window::FrameTop::FullBlocks, kFrameTop);
    const int list = w.list(3, 4, 15, 40, browse.source());
    w.button(20, 8, " &Insert |", zeb::key::Insert);
    // The numbers of Change and Delete bound the range that whenEmpty disables, so a control
    // created between them would be disabled too.
    const int change = w.button(20, 19, " &Change |");
    const int remove = w.button(20, 30, " &Delete |", zeb::key::Delete);
    const int select = w.button(23, 13, " &Select |", zeb::key::Enter);
    const int cancel = w.button(23, 26, " &Cancel |", zeb::key::Esc);
    OpenFileGuard(file);

    // The browse leaves the highlighted project in the buffers.
    const auto cleared = [&file] {
        // Clearing must come before Leave, or the caller would take the highlighted project as
        // chosen.
        clearBuffers(file);
        return zeb::ListNext::Leave;
    };
    browse.showIn(w, list, {})
        .formatLine(pickLine)
        .onListKey(zeb::key::Enter, zeb::BrowseList::leave)
        .onListKey(zeb::key::MouseDoubleClick, zeb::BrowseList::leave)
        .onButton(select, zeb::BrowseList::leave)
        .onButton(cancel, cleared)
        .whenEmpty({.add = 0, .firstDisabled = change, .lastDisabled = remove, .call = {}});
    browse.run();
}
