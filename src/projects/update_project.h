#pragma once
// The project form: adds, changes or deletes one project. The request is the last key code
// (Insert = add, Enter or a double click = change, Delete = delete); for a change or a delete
// the PROJECT buffers hold the project. A new project is numbered by the form, one above the
// highest, and exists in the file (blank) from the moment the add starts until it is
// committed or cancelled.
void UpdateProject();
