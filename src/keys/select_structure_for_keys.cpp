#include "keys/select_structure_for_keys.h"

#include "pickers/structure_picker.h"
#include "keys/structure_pick_lines.h"
#include "keys/update_keys.h"

void SelectStructureForKeys() {
    PickStructure({.title = "Select Structure for Key Entry",
                   .titleColumn = 26,
                   .updateColumn = 20,
                   .trashColumn = 32,
                   .headings = structurePickHeadings(),
                   .line = structurePickLine,
                   // A line is 75 characters before its padding and the list 74 columns: without
                   // its leading blank the project number shows whole (12 would read as 1).
                   .firstColumnShown = 1},
                  UpdateKeys);
}
