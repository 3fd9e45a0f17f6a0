#pragma once
// The structures of the project in the PROJECT buffer, edited on a work list while the project
// is held, and written in one transaction at Commit. Returns at once when no project is chosen
// (the PROJECT buffer is clear); tells the user when another station has the project open.
void UpdateStructures();
