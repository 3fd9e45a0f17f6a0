#pragma once
// "Step 4": the list of every structure of every project, from which the user picks the
// structure whose keys and indexes UpdateKeys then edits. The list never writes to a file.
void SelectStructureForKeys();
