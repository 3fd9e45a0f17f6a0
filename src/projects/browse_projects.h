#pragma once
// The project list: every project in number order, the highlighted project's dates, milestone
// and comments beside and below the list, and buttons to add, change and remove projects
// through the project form. With an empty PROJECT file the form opens for an add at once.
void BrowseProjects();
