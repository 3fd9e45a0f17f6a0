#include "keys/select_structure_for_keys.h"
#include "shell/program.h"
void SelectStructureForKeys() { ProcedureNotYetDefined(); }
