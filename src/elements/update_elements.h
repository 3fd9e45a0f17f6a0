#pragma once
// The element list and form of the structure in the STRUCTURE buffer: its elements edited in
// a work list, field types taken from the library, everything written at Commit.
void UpdateElements();
