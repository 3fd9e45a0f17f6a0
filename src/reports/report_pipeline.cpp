#include "reports/report_pipeline.h"

#include "reports/stored_report_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "model/records.h"
#include "reports/progress_window.h"
#include "reports/report_destination.h"
#include "reports/view_text_file.h"
#include "runtime/reports/devices.h"
#include "runtime/reports/temp_file.h"
#include "runtime/screen/screen.h"
#include "runtime/system/shutdown.h"
#include "runtime/system/system.h"
#include "runtime/text/strings.h"
#include "shell/message_dialogs.h"

namespace {

constexpr std::size_t kTempNameLength = 12;  // RPT00001.$$$

// Where the report goes, once the destination has been interpreted.
struct Device {
    std::string name;      // a port or a file name; empty for screen output
    bool screen = false;   // to a temporary file, shown in the viewer and deleted afterwards
};

// The destination as the user left it, turned into a device. nullopt when the report is not
// to run: cancelled, or a parallel printer that is not ready (the user has been told).
std::optional<Device> interpretDestination() {
    const std::string destination{zeb::clip(text(ReportDestination))};
    if (destination == "CANCEL") return std::nullopt;
    if (destination == "SCREEN") return Device{{}, true};
    // A port only when the whole name is one of the eight ports ("lpt2" included): that is
    // also how the report services open it, so the check and the output concern one device.
    if (const auto port = zeb::portName(destination)) {
        if (port->starts_with("LPT") && !zeb::printerReady(*port)) {
            MessageLine1 = "The Printer is Off-Line!";
            MessageLine2 = "Please correct this situation";
            ShowMessage();
            return std::nullopt;
        }
        setText(ReportDestination, "");  // nothing for the viewer to show
        return Device{*port, false};
    }
    return Device{destination, false};  // a file, shown in the viewer afterwards
}

// The temporary file of a report shown on the screen, in the ZEBTMP directory or the current
// one. The viewer and the deletion take its name from ReportDestination, so a name that would
// not fit there is refused rather than cut (a cut name would name another file).
std::optional<zeb::TempReportFile> createScreenFile() {
    const std::string directory{zeb::clip(zeb::getEnv("ZEBTMP"))};
    const std::size_t separator = directory.empty() || directory.back() == '/' ? 0 : 1;
    if (directory.size() + separator + kTempNameLength > kReportDestinationSize) {
        MessageLine1 = "The ZEBTMP directory name is too long";
        MessageLine2 = "for a temporary report file.";
        ShowMessage();
        return std::nullopt;
    }
    auto file = zeb::createTempReportFile(directory);
    if (!file) ReportFileError("Temporary report file could not be created");
    return file;
}

// Takes the keys typed meanwhile; true when one of them was Esc.
bool escapePressed() {
    zeb::Screen& s = zeb::screen();
    while (s.keyWaiting()) {
        if (s.takeKey() == zeb::key::Esc) return true;
    }
    return false;
}

void deleteTemporaryFile(const std::string& path) {
    if (zeb::deleteFile(path) == zeb::Status::Ok) return;
    MessageLine1 = "Could not delete temporary file";
    MessageLine2 = path;
    ShowMessage();
}

}  // namespace

void ReportPrinter::print(int section) {
    if (failed_) return;
    failed_ = report_.print(section) != zeb::Status::Ok;
    if (progress_.show()) ticked_ = true;
}

bool ReportPrinter::meet(zeb::RecordFile& file) {
    if (met_.meet(file) == zeb::Status::Ok) return true;
    metAgain_ = true;
    return false;
}

void RunReport(ReportJob job) {
    std::int16_t pageCounter = 0;
    std::uint8_t lineCounter = 0;
    zeb::Report report(std::move(job.layout));
    report.bindPageCounter(&pageCounter);
    report.bindLineCounter(&lineCounter);
    report.setStoredTextSource(dictionaryStoredText);
    ProgressWindow progress(pageCounter, lineCounter);

    ChooseReportDestination();
    const std::optional<Device> device = interpretDestination();
    if (!device) return;

    job.openFiles();

    // The temporary file is named and created in one step as the report opens, so that two
    // stations never write the same file.
    std::string temporaryPath;
    // A hang-up or a shutdown while the report is written or viewed removes the file, as the
    // viewer's Exit does.
    std::optional<zeb::PendingWork> removeOnStop;
    zeb::Status opened;
    if (device->screen) {
        auto file = createScreenFile();
        if (!file) return;
        temporaryPath = file->path;
        removeOnStop.emplace([temporaryPath] { static_cast<void>(zeb::deleteFile(temporaryPath)); });
        setText(ReportDestination, temporaryPath);
        opened = report.open(std::move(*file));
    } else {
        opened = report.open(device->name);
    }
    if (opened != zeb::Status::Ok) {
        ReportFileError("Report could not be opened");
        return;
    }

    job.start();
    progress.open();
    ReportPrinter printer(report, progress);
    bool stopped = false;
    // Asking the terminal for keys costs as much as printing a record, so keys are looked for
    // on the progress window's clock, not after every record.
    while (!printer.failed() && job.printNext(printer)) {
        if (printer.takeTick() && escapePressed()) {
            stopped = true;
            break;
        }
    }
    if (!stopped && !printer.failed()) stopped = escapePressed();  // typed during the last ones
    // A file that handed a record back a second time: the run stops there, and the user is told
    // why instead of being shown a report that would have gone on for ever.
    const bool metAgain = printer.metAgain();
    const zeb::Status readStatus = zeb::lastStatus();
    const std::string readFile = zeb::errorFile(), readCause = zeb::errorCause();
    stopped = stopped || metAgain;
    if (!stopped && !printer.failed() && job.finish) job.finish(printer);

    // A report that failed has already removed its temporary file; the user is told why.
    const zeb::Status closed = report.close();
    progress.close();
    if (metAgain && !printer.failed() && closed == zeb::Status::Ok) {
        if (!temporaryPath.empty()) deleteTemporaryFile(temporaryPath);
        zeb::setStatus(readStatus, readFile, readCause);
        ReportFileError("Report stopped: a record was read twice");
        return;
    }
    if (printer.failed() || closed != zeb::Status::Ok) {
        ReportFileError("Report could not be written");
        return;
    }
    // Stopped by the user: a temporary file nobody will see is not left behind.
    if (stopped) {
        if (!temporaryPath.empty()) deleteTemporaryFile(temporaryPath);
        return;
    }
    ViewTextFile();
    if (!temporaryPath.empty()) deleteTemporaryFile(temporaryPath);
}
