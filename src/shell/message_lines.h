#pragma once
// The three lines of the program's message box. Callers assign what they need and call
// ShowMessage, which shows them and blanks all three again.
#include <string>

extern std::string MessageLine1;
extern std::string MessageLine2;
extern std::string MessageLine3;
