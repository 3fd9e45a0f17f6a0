#pragma once
// The text file viewer: shows the file named in ReportDestination in a full-screen list, lets
// the user switch between 25 and 50 lines and print the file to a port, and never changes or
// deletes the file. A blank ReportDestination shows nothing.
void ViewTextFile();
