/*
 * Fills in the settings common to work lists under a structure; the caller supplies the rest.
 */
#include "forms/structure_child_form.h"

#include <utility>

#include "model/files.h"

WorkListFormSettings structureChildForm(ChildFamily family, std::size_t lineSize, std::vector<std::string> headings) {
    WorkListFormSettings s;
    // Its buffer must already contain the structure when the form runs.
    s.parent = &StructureFile();
    s.heldLine1 = "This Structure Entry is being updated";
    s.heldLine2 = "by another user.    Try again later. ";
    s.family = std::move(family);
    s.lineSize = lineSize;
    s.headings = std::move(headings);
    return s;
}
