#pragma once
// The road every report takes: the destination dialog; the destination turned into a device (a
// port, a file, or a temporary file when the report is to be shown on the screen); the check
// that a parallel printer is ready; the data files opened; one pass over the records while the
// "Generating Report" window counts pages and lines and Esc stops the run; the report closed; the
// file shown in the viewer; the temporary file deleted. A report supplies only its layout and its
// pass over the records.
#include <functional>
#include <utility>

#include "runtime/records/records_met.h"
#include "runtime/reports/report.h"

class ProgressWindow;

// Prints sections of the running report, keeping the progress window up to date.
class ReportPrinter {
public:
    ReportPrinter(zeb::Report& report, ProgressWindow& progress) : report_(report), progress_(progress) {}

    // Prints a detail section by number. After a failure (a full disk, a printer that went
    // away) nothing more is printed and the run ends with a message.
    void print(int section);
    bool failed() const { return failed_; }
    // True the first time the pass meets the current record of `file`. A record met again (a
    // file that hands records back) stops the run with a message instead of printing for ever.
    bool meet(zeb::RecordFile& file);
    bool metAgain() const { return metAgain_; }
    // True once the progress window redrew since the last call: time to look at the keyboard.
    bool takeTick() { return std::exchange(ticked_, false); }

private:
    zeb::Report& report_;
    ProgressWindow& progress_;
    bool failed_ = false;
    bool ticked_ = false;
    zeb::RecordsMet met_;
    bool metAgain_ = false;
};

struct ReportJob {
    // The layout, its items bound to the program's record buffers.
    zeb::ReportLayout layout;
    // Opens (through the open-file guard) every file the report reads.
    std::function<void()> openFiles;
    // Sets the read position before the first record of the report.
    std::function<void()> start;
    // Reads the next record and prints its sections; false when the report has no more records
    // (end of file, a read error, the end of the report's range of records, or a record the
    // printer has met before: see ReportPrinter::meet). The keyboard is
    // looked at after a call whenever the progress window redrew during it (a few tens of
    // milliseconds apart), and after the last: Esc stops the run after the current record.
    std::function<bool(ReportPrinter&)> printNext;
    // Prints what follows the last record; may be empty.
    std::function<void(ReportPrinter&)> finish;
};

// Runs a report from the destination dialog to the deletion of its temporary file. Returns
// when the report is finished, cancelled, refused or stopped.
void RunReport(ReportJob job);
