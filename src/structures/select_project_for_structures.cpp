#include "structures/select_project_for_structures.h"
#include "shell/program.h"
void SelectProjectForStructures() { ProcedureNotYetDefined(); }
