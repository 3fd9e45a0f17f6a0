#pragma once
// The library item form: adds, changes or deletes one LIBRARY record on the record update
// protocol, the request told by the last key code (Insert, Enter or a double click, Delete).
void UpdateLibraryItem();
