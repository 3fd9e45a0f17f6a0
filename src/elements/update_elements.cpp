/*
 * Lays out the element window, binds its entries straight to the Elements record buffer and hands
 * the control numbers to WorkListForm, which runs the dialog. Typed values land in that buffer,
 * and Save takes them from there into the work list. LibraryFill takes part only during an edit,
 * through the callbacks set here.
 */
#include "elements/update_elements.h"

#include "model/files.h"
#include "forms/structure_child_form.h"
#include "forms/work_list_form.h"
#include "elements/element_family.h"
#include "elements/library_fill.h"
#include "runtime/screen/glyphs.h"
#include "runtime/screen/window.h"

namespace {

void drawFrame(zeb::Window& w) {
    // The title sits in the gap of row 1: bars cover columns 1-30 and 48-78, the text 32-46.
    w.repeat(1, 1, zeb::glyph::kFullBlock, 30);
    w.text(1, 32, "Element Listing");
    w.repeat(1, 48, zeb::glyph::kFullBlock, 31);
    w.repeat(12, 1, zeb::glyph::kUpperHalf, 78);
    // Surrounds Save, Exit, Commit and Abort, which the caller places in rows 18 to 24.
    w.box(17, 64, 25, 76);
}

}  // namespace

void UpdateElements() {
    WorkListForm form(structureChildForm(elementFamily(), kElementLineSize, elementHeadings()));
    zeb::RecordFile& file = ElementsFile();
    // The callbacks below keep references to this, so it must outlive form.run().
    LibraryFill library;

    zeb::Window w(25, 78, zeb::Placement::at(1, 2));
    drawFrame(w);
    WorkListControls c;
    c.list = w.list(3, 3, 9, 55, form.workList(), 2);
    c.add = w.button(3, 63, " &Add Element |", zeb::key::Insert);
    c.update = w.button(6, 60, " &Update Element |");
    c.remove = w.button(9, 60, " &Trash Element |", zeb::key::Delete);
    w.text(13, 2, "Element:");
    c.firstField = w.entry(13, 10, "@s20", zeb::fieldOf(file, ElementsField::ELEMENT));
    const int libraryButton = w.button(13, 33, " &Library |");
    w.text(15, 2, "Desc   :");
    w.entry(15, 10, "@s40", zeb::fieldOf(file, ElementsField::DESCRIPTION));
    w.text(16, 2, "Use    :");
    w.entry(16, 10, "@s40", zeb::fieldOf(file, ElementsField::USE));
    w.text(17, 1, "Datatype:");
    const int datatype = w.optionGroup(zeb::fieldOf(file, ElementsField::DATATYPE),
                                       {{17, 10, "Alphanumeric"}, {17, 27, "Numeric"}, {17, 42, "Date"},
                                        {18, 10, "Lookup"}, {18, 27, "Currency"}, {18, 42, "Time"}});
    w.text(13, 51, "Format:");
    w.entry(13, 58, "@s20", zeb::fieldOf(file, ElementsField::FORMAT));
    w.checkBox(14, 60, "Field Used", zeb::fieldOf(file, ElementsField::FIELDUSED));
    w.text(15, 60, "Length:");
    w.entry(15, 68, "@n6.2", zeb::fieldOf(file, ElementsField::LENGTH));
    w.text(16, 60, "Column:");
    w.entry(16, 68, "@n3", zeb::fieldOf(file, ElementsField::COLUMN));
    w.text(20, 1, "Business/Programming Rules");
    w.textBox(21, 1, 2, 60, zeb::fieldOf(file, ElementsField::RULES_TEXT));
    w.text(23, 1, "Comments:");
    c.lastField = w.textBox(24, 1, 2, 60, zeb::memoOf(file));
    c.save = w.button(18, 66, "  &Save  |", zeb::key::Enter);
    c.exit = w.button(20, 66, "  &Exit  |", zeb::key::Esc);
    c.commit = w.button(22, 66, " &Commit |", zeb::kCommitKey);
    // Shares Esc with Exit; being disabled during an edit, it leaves Esc to give up one entry, not
    // the whole list.
    c.cancel = w.button(24, 66, " A&bort  |", zeb::key::Esc);
    // Every control is usable in browse mode; an edit uses the form, Library, Save and Exit.
    c.browseEnabled = {c.add, c.cancel};
    // A range of control numbers, so creation order matters: Library falls inside it, while Commit
    // and Abort, made after Exit, stay out.
    c.editEnabled = {c.firstField, c.exit};
    c.onEditStart = [&library] { library.startEdit(); };
    c.editActions = {
        {libraryButton, [&] { if (library.takeWholeItem()) w.display(); }},
        {datatype, [&] { if (library.takeForDatatype()) w.display(); }},
    };

    // Returns without opening the window when the structure buffer is clear or the structure
    // cannot be held.
    form.run(w, c);
}
