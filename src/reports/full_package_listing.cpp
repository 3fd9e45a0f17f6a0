#include "reports/full_package_listing.h"

#include "shell/program.h"

// The notice is the one every entry without its procedure shows: "Procedure Not Yet Defined" on
// the message box's second line.
void FullPackageListing() { ProcedureNotYetDefined(); }
