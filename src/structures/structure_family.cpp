#include "structures/structure_family.h"

#include "model/files.h"
#include "model/structure_children.h"

ChildFamily structureFamily() { return projectStructures(structureLine); }

std::string structureLine() {
    // Built in place: the list is loaded line by line, thousands of them.
    std::string line;
    line.reserve(kStructureLineSize);
    line.append(4, ' ');
    line.append(text(STR.STRUCTURE));
    line += ' ';
    line.append(text(STR.CATEGORY));
    return line;
}

std::vector<std::string> structureHeadings() { return {"     Structure Name" + std::string(26, ' ') + "Category"}; }
