/*
 * Describes the key and index window to a WorkListForm and hands control to it. The form gets the
 * child family with its line function and headings, the window gets the controls, and the control
 * table tells the form which control number plays which part. Loading, mode changes and the write
 * at Commit all happen inside form.run, so the table must be complete before that call.
 */
#include "keys/update_keys.h"

#include <string>

#include "model/files.h"
#include "forms/structure_child_form.h"
#include "model/structure_children.h"
#include "forms/work_list_form.h"
#include "runtime/screen/glyphs.h"
#include "runtime/screen/window.h"

namespace {

constexpr std::size_t kLineSize = 61;
constexpr char kVertical = static_cast<char>(zeb::glyph::kVertical);
const std::string kSeparator = std::string(" ") + kVertical + " ";

// The first 20 characters of the name and of the element, and the direction; the vertical
// lines stand under the junctions of the rule.
std::string keyLine() {
    return std::string(text(KIN.KEY_INDEX_NAME).substr(0, 20)) + kSeparator +
           std::string(text(KIN.ELEMENT).substr(0, 20)) + kSeparator + std::string(text(KIN.ASC_DESC));
}

std::string keyRule() {
    std::string rule(kLineSize, static_cast<char>(zeb::glyph::kHorizontal));
    // Twenty characters and a blank precede the first vertical line, hence 22; another blank, 20
    // characters and a blank precede the second, hence 45.
    for (const std::size_t junction : {22, 45}) rule[junction - 1] = static_cast<char>(zeb::glyph::kTeeDown);
    return rule;
}

}  // namespace

void UpdateKeys() {
    // Declared before the window and so destroyed after it, because the window's list control
    // takes its entries from this form's work list.
    WorkListForm form(structureChildForm(structureChildren(KeysIndxFile(), KIN_KEY_IDX_KEY, keyLine), kLineSize,
                                         {"Key/index Name          Element       More-- Asc/desc", keyRule()}));
    zeb::RecordFile& file = KeysIndxFile();

    zeb::Window w(25, 78, zeb::Placement::at(1, 2));
    w.box(2, 2, 12, 78, zeb::BoxTees{.leftRows = {}, .bottomCols = {48}, .topCols = {48}});
    w.repeatDown(3, 48, zeb::glyph::kVertical, 9);
    w.text(11, 53, "Scrolling Selections");
    WorkListControls c;
    c.list = w.list(3, 3, 9, 45, form.workList(), 2);
    c.add = w.button(3, 52, "  &Insert  |", zeb::key::Insert);
    c.commit = w.button(4, 68, " &Commit  |", zeb::kCommitKey);
    c.update = w.button(5, 52, "  &Change  |", zeb::key::Enter);
    c.cancel = w.button(6, 68, " C&ancel  |", zeb::key::Esc);
    c.remove = w.button(7, 52, "  &Delete  |", zeb::key::Delete);
    w.text(14, 3, "Key/Index Name:");
    c.firstField = w.entry(14, 19, "@s40", zeb::fieldOf(file, KeysIndxField::KEY_INDEX_NAME));
    w.optionGroup(zeb::fieldOf(file, KeysIndxField::ASC_DESC), {{14, 62, "Ascending"}, {15, 62, "Descending"}});
    w.text(15, 6, "Description:");
    w.entry(15, 19, "@s40", zeb::fieldOf(file, KeysIndxField::DESCRIPTION));
    w.text(16, 10, "Element:");
    w.entry(16, 19, "@s40", zeb::fieldOf(file, KeysIndxField::ELEMENT));
    w.text(17, 4, "Type of index:");
    w.entry(17, 19, "@s40", zeb::fieldOf(file, KeysIndxField::TYPE_OF_INDEX));
    w.text(19, 5, "Comments:");
    c.lastField = w.textBox(19, 14, 3, 60, zeb::memoOf(file));
    c.save = w.button(23, 29, "  &Save  |", zeb::key::Enter);
    c.exit = w.button(23, 42, "  &Exit  |", zeb::key::Esc);
    // One button of each key pair is usable at a time: in browse mode Enter is Change and
    // Escape is Cancel, in edit mode Save and Exit.
    c.browseEnabled = {c.add, c.remove};
    // Both ranges depend on the order in which the controls are created. Insert to Delete takes in
    // Commit, Change and Cancel; the first field to Exit takes in Save and the option group, whose
    // number is not kept.
    c.editEnabled = {c.firstField, c.exit};
    c.enterButton = c.update;

    form.run(w, c);
}
