#pragma once
// "Step 2": the list of every project, from which the user picks the project whose structures
// UpdateStructures then edits. Whatever the user does on the list, the only thing that can
// follow is the structures window of the highlighted project; nothing is added or removed.
void SelectProjectForStructures();
