#pragma once
// The three reports of one project's data dictionary, each behind its menu entry: the project
// is picked first, then the destination, as for every report.

// "Structure list by project Name": every structure of the project with its description,
// category and narrative.
void ReportStructuresByProject();

// "Element List by Structure": the project's elements, under a heading for each structure and
// with an empty line after each structure's last element.
void ReportElementsByStructure();

// "Keys / Indexes by Structure": the project's keys and indexes; each page header names the
// structure of the key that starts the page.
void ReportKeysByStructure();
