/*
 * Describes the project form and hands it to RecordUpdateForm, which runs it. The settings name
 * the file, its key and the way a new project gets its number; the window's controls are bound
 * straight to the PROJECT record and memo, so what is typed lands in the buffers the form works
 * on.
 */
#include "projects/update_project.h"

#include <optional>

#include "model/files.h"
#include "forms/update_protocol.h"
#include "projects/next_project_number.h"
#include "runtime/screen/window.h"

namespace {

constexpr std::uint8_t kTitleAttr = 0x71;

void drawFrame(zeb::Window& w) {
    w.blockFrame(zeb::Window::FrameTop::FullBlocks);
    w.text(1, 29, "Project Entry Screen", kTitleAttr);
}

}  // namespace

void UpdateProject() {
    // Both callbacks below share this by reference, so it has to live until form.run returns.
    std::optional<double> nextNumber;
    // The first callback finds a number and tells whether that worked; the second writes it into
    // the record. The second dereferences nextNumber, so it may run only after the first returned
    // true.
    KeyReservation numbering{
        [&] {
            nextNumber = NextProjectNumber();
            return nextNumber.has_value();
        },
        [&] { PRO.PROJECT_NO = *nextNumber; },
    };

    UpdateFormSettings settings;
    settings.file = &ProjectFile();
    settings.key = PRO_PROJECT_KEY;
    settings.commitWaitSeconds = 2;
    settings.reserveWaitSeconds = 4;
    settings.updateFailureText = "The file: Project could not be updated";
    settings.duplicateKeyFields = {"[ ", " Pro:Project_no ", " ]"};
    settings.reservation = numbering;
    // The settings are moved away here, so any change to them belongs above this line. The form
    // must also exist before the window's title control, which shows its titleField.
    RecordUpdateForm form(std::move(settings));

    zeb::Window w(21, 76, zeb::Placement::centred());
    drawFrame(w);
    w.text(5, 3, "Project no:");
    w.text(5, 21, "Project Name:");
    w.text(7, 3, "Start Date:");
    w.text(7, 34, "Date completed:");
    w.text(9, 3, "Current Milestone:");
    w.text(11, 10, "Comments:");
    const int number = w.displayOnly(5, 14, "@n5", zeb::fieldOf(ProjectFile(), ProjectField::PROJECT_NO));
    w.entry(5, 34, "@s40", zeb::fieldOf(ProjectFile(), ProjectField::PROJECT_NAME));
    w.entry(7, 14, "@d2", zeb::fieldOf(ProjectFile(), ProjectField::DATE_OF_PROJECT));
    w.entry(7, 49, "@d2", zeb::fieldOf(ProjectFile(), ProjectField::DATE_COMPLETED));
    w.entry(9, 21, "@s40", zeb::fieldOf(ProjectFile(), ProjectField::PROJECT_MILES));
    const int comments = w.textBox(12, 9, 6, 60, zeb::memoOf(ProjectFile()));
    w.displayOnly(2, 24, "@s30", form.titleField());
    const int commit = w.button(19, 22, "  &Commit  ", zeb::key::Enter);
    // Enter starts a new line in the comments, so Commit answers the commit key as well.
    w.bindKey(commit, zeb::kCommitKey);
    w.text(19, 33, "F2");
    const int cancel = w.button(19, 42, "  &Cancel  ", zeb::key::Esc);

    // The fields are given as a range of control numbers, from the display-only project number to
    // the comments. A new entry has to be created between those two to belong to it.
    form.run(w, {.firstField = number, .lastField = comments, .commit = commit, .cancel = cancel});
}
