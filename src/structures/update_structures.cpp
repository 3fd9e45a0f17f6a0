/*
 * Lays out the window for editing a project's structures and hands it, with its controls, to a
 * WorkListForm, whose run does the editing. structureSettings gives the form its parent file,
 * child family, line size and headings before the window exists, because the window's list shows
 * the work list that the form holds. The entry fields are tied to the fields of StructureFile(),
 * the same file the child family reads.
 */
#include "structures/update_structures.h"

#include <string>

#include "model/files.h"
#include "structures/structure_family.h"
#include "forms/work_list_form.h"
#include "runtime/screen/glyphs.h"
#include "runtime/screen/window.h"

namespace {

WorkListFormSettings structureSettings() {
    WorkListFormSettings s;
    s.parent = &ProjectFile();
    s.heldLine1 = "This Project Entry is being updated";
    s.heldLine2 = "by another user.    Try again later. ";
    s.family = structureFamily();
    s.lineSize = kStructureLineSize;
    s.headings = structureHeadings();
    return s;
}

}  // namespace

void UpdateStructures() {
    WorkListForm form(structureSettings());
    zeb::RecordFile& file = StructureFile();

    zeb::Window w(25, 78, zeb::Placement::at(1, 2));
    w.repeat(1, 1, zeb::glyph::kFullBlock, 78);
    w.text(2, 19, "Update Child Structures of Parent Project");
    w.repeat(10, 1, zeb::glyph::kUpperHalf, 78);
    WorkListControls c;
    c.list = w.list(4, 3, 6, 60, form.workList(), 1);
    c.add = w.button(4, 64, "  &Add  |", zeb::key::Insert);
    c.update = w.button(6, 64, "  &Update  |");
    c.remove = w.button(8, 64, "  &Remove  |", zeb::key::Delete);
    w.text(11, 4, "Structure:");
    c.firstField = w.entry(12, 4, "@s20", zeb::fieldOf(file, StructureField::STRUCTURE));
    w.text(12, 47, "Category:");
    w.optionGroup(zeb::fieldOf(file, StructureField::CATEGORY),
                  {{12, 57, "Table"}, {12, 67, " Screen"}, {13, 57, " file"}, {13, 67, " local"}, {14, 57, " global"}});
    w.text(13, 4, "Description:");
    w.entry(14, 4, "@s40", zeb::fieldOf(file, StructureField::DESCRIPTION));
    w.checkBox(16, 4, "Active", zeb::fieldOf(file, StructureField::STATUS));
    w.text(18, 4, "Narrative:");
    c.lastField = w.textBox(18, 14, 5, 60, zeb::memoOf(file));
    c.save = w.button(24, 9, "  &Save  |", zeb::key::Enter);
    c.exit = w.button(24, 22, "  &Exit  |", zeb::key::Esc);
    c.commit = w.button(24, 49, " &Commit |", zeb::kCommitKey);
    w.text(24, 59, "F2");
    c.cancel = w.button(24, 62, "  C&ancel  |", zeb::key::Esc);
    // Every control is usable in browse mode; editing one child uses the form, Save and Exit.
    c.browseEnabled = {c.add, c.cancel};
    // Each pair names the first and last control of a range in the order they are created above.
    // Commit and Cancel come after Exit, so they fall outside this one; creating a button in
    // another place changes what each mode allows.
    c.editEnabled = {c.firstField, c.exit};

    form.run(w, c);
}
