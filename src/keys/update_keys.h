#pragma once
// The keys and indexes of the structure in the STRUCTURE buffer, edited on a work list while
// the structure is held, and written in one transaction at Commit. Returns at once when no
// structure is chosen; tells the user when another station has the structure open.
void UpdateKeys();
