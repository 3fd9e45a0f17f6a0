#pragma once
// The structure pickers of steps 3 and 4: every structure of every project in one list, each
// line with its project's name, the highlighted structure's narrative below, and one form
// called for the highlighted structure whatever the user does. Nothing is added or deleted
// here: Add and the Insert key call the form with cleared buffers, for which it returns at once.
#include <functional>
#include <string>
#include <vector>

struct StructurePickerLook {
    std::string title;
    int titleColumn = 0;
    int updateColumn = 0;  // the columns of the Update and Trash buttons
    int trashColumn = 0;
    std::vector<std::string> headings;
    // The line of the structure in the STRUCTURE buffer, its project read into the PROJECT buffer.
    std::function<std::string()> line;
    int firstColumnShown = 0;  // where the list shows its lines from
};

// Reads the project of the structure (STR.PROJECT_NO) into the PROJECT buffers; a structure
// whose project is gone leaves them cleared, so its line shows a blank name.
void readProjectOfStructure();

void PickStructure(const StructurePickerLook& look, const std::function<void()>& form);
