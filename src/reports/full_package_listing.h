#pragma once
// The menu's "Full Package listing by Projec": a report this version does not print; it says so.
void FullPackageListing();
