/*
 * Builds the menu table on the first call and returns that same table afterwards; an entry's
 * shape, with items, a procedure or neither, decides what choosing it does.
 */
#include "zebdict_menu.h"

#include "elements/select_structure_for_elements.h"
#include "keys/select_structure_for_keys.h"
#include "library/browse_library.h"
#include "projects/browse_projects.h"
#include "reports/dictionary_reports.h"
#include "reports/full_package_listing.h"
#include "reports/report_project_list.h"
#include "structures/select_project_for_structures.h"

const MenuTable& zebdictMenu() {
    // Declaration order sets the menu numbers: Project Builder is -1, its steps -2 to -5, Reports
    // -6, its items -7 to -11, Library Maintenance -12 and the exit -13.
    static const MenuTable table({
        {"Project Builder",
         {{"Step &1...  Project Name", BrowseProjects},
          {"Step &2...  Structures", SelectProjectForStructures},
          {"Step &3...  Elements", SelectStructureForElements},
          {"Step &4...  Key / Indexes", SelectStructureForKeys}}},
        {"Reports",
         {{"List of Projects", ReportProjectList},
          {"Structure list by project Name", ReportStructuresByProject},
          {"Element List by Structure", ReportElementsByStructure},
          {"Keys / Indexes by Structure", ReportKeysByStructure},
          {"Full Package listing by Projec", FullPackageListing}}},
        {"Library Maintenance", {}, BrowseLibrary},
        {"E&xit to dos", {}},
    });
    return table;
}
