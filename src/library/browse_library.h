#pragma once
// Library Maintenance: the whole LIBRARY file as a full-screen list, each add, change and
// removal done by the library item form.
void BrowseLibrary();
