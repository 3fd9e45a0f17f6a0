#include "shell/menu_table.h"

#include <utility>

#include "projects/browse_projects.h"
#include "reports/report_project_list.h"
#include "shell/message_dialogs.h"

std::vector<zeb::MenuEntryDecl> mainMenuEntries() {
    return {
        {"Project Builder",
         {"Step &1...  Project Name", "Step &2...  Structures", "Step &3...  Elements", "Step &4...  Key / Indexes"}},
        {"Reports",
         {"List of Projects", "Structure list by project Name", "Element List by Structure",
          "Keys / Indexes by Structure", "Full Package listing by Projec"}},
        {"Library Maintenance", {}},
        {"E&xit to dos", {}},
    };
}

void ProcedureNotYetDefined() {
    MessageLine2 = "Procedure Not Yet Defined";
    ShowMessage();
}

Procedure procedureFor(int number) {
    static const std::pair<int, Procedure> table[] = {
        {-2, BrowseProjects},
        {-3, ProcedureNotYetDefined},  // SelectProjectForStructures
        {-4, ProcedureNotYetDefined},  // SelectStructureForElements
        {-5, ProcedureNotYetDefined},  // SelectStructureForKeys
        {-7, ReportProjectList},
        {-8, ProcedureNotYetDefined},   // ReportStructuresByProject
        {-9, ProcedureNotYetDefined},   // ReportElementsByStructure
        {-10, ProcedureNotYetDefined},  // ReportKeysByStructure
        {-11, ProcedureNotYetDefined},  // FullPackageListing
        {-12, ProcedureNotYetDefined},  // BrowseLibrary
    };
    for (const auto& [n, procedure] : table)
        if (n == number) return procedure;
    return nullptr;
}
