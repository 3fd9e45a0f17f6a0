#include "reports/view_text_file.h"

#include <string>

#include "model/records.h"
#include "reports/report_destination.h"
#include "reports/text_viewer.h"
#include "runtime/text/strings.h"

void ViewTextFile() {
    // Blanks around the name are no part of it, as for the report that wrote the file.
    const std::string name{zeb::clip(zeb::leftJustify(text(ReportDestination)))};
    if (name.empty()) return;
    TextViewer(name).run();
}
