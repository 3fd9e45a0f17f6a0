/*
 * Describes two parent and child links as sets of functions: a file's records under the structure
 * in STR, and the structures under the project in PRO. The functions read those buffers when
 * called, so they follow whichever parent is there at that moment.
 */
#include "model/structure_children.h"

#include <utility>

#include "model/files.h"
#include "runtime/records/record_file.h"

namespace {
constexpr int kProjectNo = 0;  // the leading fields of every child file of a structure
constexpr int kStructure = 1;
}  // namespace

ChildFamily structureChildren(zeb::RecordFile& children, int key, std::function<std::string()> line) {
    // The functions below keep this pointer, so `children` must outlive the returned family.
    zeb::RecordFile* file = &children;
    ChildFamily f;
    f.file = file;
    f.key = key;
    f.parentFields = [] { return StructureFile().storedText(StructureField::STRUCTURE) ? 0 : 2; };
    f.copyParentKey = [file] {
        zeb::storeReal(zeb::fieldOf(*file, kProjectNo).data, STR.PROJECT_NO);
        const zeb::FieldRef name = zeb::fieldOf(*file, kStructure);
        zeb::assignString(name.data, name.size, text(STR.STRUCTURE));
    };
    // Tests the same two fields that copyParentKey fills; number and name must both match.
    f.ofParent = [file] {
        const zeb::FieldRef name = zeb::fieldOf(*file, kStructure);
        return zeb::loadReal(zeb::fieldOf(*file, kProjectNo).data) == STR.PROJECT_NO &&
               zeb::stringOf(name.data, name.size) == text(STR.STRUCTURE);
    };
    f.displayLine = std::move(line);
    return f;
}

ChildFamily projectStructures(std::function<std::string()> line) {
    ChildFamily f;
    f.file = &StructureFile();
    f.key = STR_STRUCTURE_KEY;
    f.parentFields = [] { return 1; };  // a number, stored as the buffers hold it
    // The structure buffer is itself the child here, so this overwrites its project number.
    f.copyParentKey = [] { STR.PROJECT_NO = PRO.PROJECT_NO; };
    f.ofParent = [] { return STR.PROJECT_NO == PRO.PROJECT_NO; };
    f.displayLine = std::move(line);
    return f;
}
