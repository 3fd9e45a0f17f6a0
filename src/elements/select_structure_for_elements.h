#pragma once
// Step 3: every structure of every project; the element form opens for the highlighted one.
void SelectStructureForElements();
