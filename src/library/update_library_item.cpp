#include "library/update_library_item.h"

#include "model/files.h"
#include "forms/update_protocol.h"
#include "runtime/screen/window.h"

void UpdateLibraryItem() {
    zeb::RecordFile& file = LibraryFile();

    UpdateFormSettings settings;
    settings.file = &file;
    settings.key = LIB_LIB_KEY;
    settings.commitWaitSeconds = 2;
    settings.updateFailureText = "The file: Library could not be updated";
    // Both LIBRARY keys allow duplicates: a duplicate-key status is a failed write like any other.
    settings.duplicateKeyFields = {};
    RecordUpdateForm form(std::move(settings));

    zeb::Window w(19, 71, zeb::Placement::centred());
    w.blockFrame(zeb::Window::FrameTop::UpperHalfBlocks);
    w.text(1, 26, "Update Library Items");
    w.text(4, 18, "Field Type:");
    w.text(6, 19, "Datatype:");
    w.text(9, 21, "Format:");
    w.text(11, 21, "Length:");
    w.text(13, 3, "Text:");
    w.displayOnly(2, 21, "@s30", form.titleField());
    const int name = w.entry(4, 29, "@s20", zeb::fieldOf(file, LibraryField::FIELD_TYPE_DEF));
    // The radio's text is stored as written: three of them begin with a blank.
    w.optionGroup(zeb::fieldOf(file, LibraryField::DATATYPE), {{6, 29, "Alphanumeric"},
                                                               {6, 48, "Date"},
                                                               {7, 29, " Numeric"},
                                                               {7, 48, " Time"},
                                                               {8, 48, " Currency"}});
    w.entry(9, 29, "@s15", zeb::fieldOf(file, LibraryField::FORMAT));
    w.entry(11, 29, "@n6.2", zeb::fieldOf(file, LibraryField::LENGTH));
    const int text = w.textBox(13, 9, 3, 60, zeb::memoOf(file));
    const int commit = w.button(17, 22, " &Commit |", zeb::key::Enter);
    // Enter starts a new line in the text, so Commit answers the commit key as well.
    w.bindKey(commit, zeb::kCommitKey);
    const int abort = w.button(17, 42, " &Abort ", zeb::key::Esc);

    form.run(w, {.firstField = name, .lastField = text, .commit = commit, .cancel = abort});
}
