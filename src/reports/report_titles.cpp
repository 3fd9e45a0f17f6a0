/*
 * Indents both titles by fixed blanks; 27 centre a 27-character name on 80 columns.
 */
#include "reports/report_titles.h"

#include <string>

std::vector<zeb::ReportItem> reportTitles(std::string_view systemName) {
    return {zeb::textItem(1, 1, std::string(30, ' ') + "COUNTY OF VORNEMARKEN"),
            zeb::textItem(2, 1, std::string(27, ' ') + std::string(systemName))};
}
