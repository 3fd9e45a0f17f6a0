#include "reports/text_viewer.h"

#include <utility>

#include "model/records.h"
#include "runtime/core/cp437.h"
#include "reports/reading_progress.h"
#include "runtime/reports/report.h"
#include "runtime/system/system.h"
#include "runtime/text/strings.h"
#include "shell/message_dialogs.h"

namespace {

using zeb::key::Esc;

constexpr int kCols = 80;
constexpr int kPrintPageLength = 59;
// Redrawing the terminal for every progress mark would cost a fast load more than the reading.
constexpr auto kStatusRedrawInterval = std::chrono::milliseconds(40);

// The length of the line just read, in the characters the viewer shows. The program's own
// files are UTF-8, in which a letter beyond ASCII takes two or three bytes; a byte that is no
// part of a UTF-8 character counts as one, as in a file of code page 437 text.
std::size_t lineLength(const zeb::TextFile& file) {
    if (file.length() <= TextViewer::kMaxLineLength) return file.length();  // never fewer bytes than characters
    if (file.line().size() < file.length()) return file.length();           // cut: longer than any limit
    return zeb::cp437::fromUtf8(file.line()).size();
}

}  // namespace

TextViewer::TextViewer(std::string fileName, std::size_t memoryLimit)
    : fileName_(std::move(fileName)), lines_(memoryLimit), source_(file_, lines_) {
    setText(status_, "");
    setText(port_, "");
    setText(entry_, "");
}

void TextViewer::run() {
    zeb::Screen& screen = zeb::screen();
    file_.open(fileName_);
    if (ReportFileError("Cannot Locate Selected File")) return;

    if (file_.size() > kLargeFileBytes) {
        MessageLine1 = "This is a large file and may take a while";
        MessageLine2 = "to load.  You may press the Esc key";
        MessageLine3 = "while the file is loading to exit.";
        ShowMessage();
    }

    const int savedLines = screen.lines();
    std::unique_ptr<zeb::Window> backdrop;
    if (screen.canUse50()) {
        backdrop = std::make_unique<zeb::Window>(25, kCols, zeb::Placement::at(1, 1));
        backdrop->open();
    }
    openWindow();

    if (load()) {
        setStatusLine("Viewing: " + fileName_);
        // An Esc that ended the loading pressed Exit, which took the focus; the lines loaded
        // are to be scrolled.
        window_->select(List);
        window_->display();
        blankPort();
        for (bool viewing = true; viewing;) {
            switch (window_->accept()) {
                case Mode:
                    if (screen.lastKey() == zeb::key::Resize) {
                        terminalResized();
                    } else {
                        switchMode();
                    }
                    break;
                case Print: print(); break;
                case PortChoice: portChosen(); break;
                case Exit: viewing = false; break;
                default: break;
            }
        }
    }

    source_.forget();
    lines_.clear();
    file_.close();
    window_->close();
    window_.reset();
    if (screen.lines() != savedLines) screen.setLines(savedLines);
    if (backdrop) backdrop->close();
}

void TextViewer::openWindow() {
    zeb::Screen& screen = zeb::screen();
    const int lines = screen.lines();
    window_ = std::make_unique<zeb::Window>(lines, kCols, zeb::Placement::at(1, 1));
    window_->list(1, 1, lines - 3, kCols, source_);
    // The "Print to:" choice and the status line share a line and take turns on it.
    window_->text(lines - 2, 7, "Print to:");
    window_->optionGroup(zeb::stringField(port_), {{lines - 2, 17, "LPT1"},
                                                  {lines - 2, 27, "LPT2"},
                                                  {lines - 2, 37, "LPT3"},
                                                  {lines - 2, 47, "LPT4"},
                                                  {lines - 2, 57, "COM1"},
                                                  {lines - 2, 67, "COM2"}});
    window_->displayOnly(lines - 2, 1, "@s80", zeb::stringField(status_));
    window_->button(lines - 1, 4, " 25/50 &Mode |");
    window_->button(lines - 1, 37, " &Print ");
    window_->button(lines - 1, 70, " E&xit |", Esc);
    window_->hide(PortChoice);
    window_->disable(PortChoice);
    if (!screen.canUse50()) window_->disable(Mode);
    // A terminal made too small for 50 lines tells so; the viewer goes back to 25 lines.
    window_->bindKey(Mode, zeb::key::Resize);
    window_->open();
}

bool TextViewer::load() {
    zeb::Screen& screen = zeb::screen();
    file_.rewind();
    screen.setLastKey(zeb::key::None);  // an Esc from before the viewer must not end the loading
    ReadingProgress progress;
    bool firstFill = true;
    // The lines come a block of the file at a time; a line too long in bytes to be sure of is
    // judged by its characters.
    for (bool longLine = false;;) {
        zeb::Status read = file_.indexLines(lines_, kMaxLineLength, longLine);
        if (read == zeb::Status::Ok && longLine) {
            if (lineLength(file_) > kMaxLineLength) {
                MessageLine1 = "The line length is greater than 150.";
                MessageLine2 = "The selected file is not an ASCII file.";
                MessageLine3 = "No view on this file is available.";
                ShowMessage();
                return false;
            }
            read = lines_.add(file_.lineOffset(), file_.nextOffset());
        }
        if (read == zeb::Status::NoMemory) {
            MessageLine1 = "Error: " + zeb::errorText();
            MessageLine2 = "This file is too large to be read into memory.";
            MessageLine3 = "The entire file will not be displayed.";
            ShowMessage();
            break;
        }
        if (read != zeb::Status::Ok) break;
        const auto marks = progress.advance(file_.position());
        if (marks) {
            setStatusLine(*marks);
            showStatusLine(false);
        }
        if (firstFill && lines_.count() >= static_cast<std::size_t>(screen.lines())) {
            firstFill = false;
            window_->display(List);
        }
        if (screen.keyWaiting()) {
            handleKeysWhileBusy();
            if (screen.lastKey() == Esc) break;
        }
    }
    return true;
}

// Lets the window handle what was typed (the list scrolls); completions are dropped, since the
// viewer is busy. Esc ends the work in progress, so it ends the handling too.
void TextViewer::handleKeysWhileBusy() {
    zeb::Screen& screen = zeb::screen();
    while (screen.keyWaiting()) {
        window_->select(List);
        window_->handleOneEvent();
        window_->clearPending();
        if (screen.lastKey() == Esc) return;
    }
}

void TextViewer::setStatusLine(std::string_view text) { setText(status_, text); }

void TextViewer::showStatusLine(bool now) {
    const auto time = std::chrono::steady_clock::now();
    if (!now && time - statusShown_ < kStatusRedrawInterval) return;
    statusShown_ = time;
    window_->display(Status);
}

void TextViewer::switchMode() {
    zeb::Screen& screen = zeb::screen();
    const int highlighted = window_->listControl(List).highlighted();
    window_->close();
    screen.setLines(screen.lines() == 25 ? 50 : 25);
    openWindow();
    window_->listControl(List).highlight(highlighted);
    window_->select(Mode);
    window_->display();
    blankPort();
}

// The terminal changed its size. The viewer shows 50 lines only while the terminal can: one
// grown too small for them would otherwise show nothing but the notice of the size it needs.
void TextViewer::terminalResized() {
    zeb::Screen& screen = zeb::screen();
    if (screen.lines() > 25 && !screen.canUse50()) switchMode();
}

void TextViewer::print() {
    if (zeb::clip(text(port_)).empty()) {
        showPortChoice(true);
        window_->select(PortChoice);
        return;
    }
    const std::string port{zeb::clip(text(port_))};
    if (!zeb::printerReady(port)) {
        MessageLine1 = port + " is not ready.";
        MessageLine2 = "Be sure the Printer is online and attached to";
        MessageLine3 = "the specified device and try again.";
        ShowMessage();
        blankPort();
        return;
    }
    printToPort();
}

// A port was chosen: Print goes on with it at once. (Esc in the choice is the Exit button's
// key, so it leaves the viewer.)
void TextViewer::portChosen() {
    showPortChoice(false);
    window_->select(Print);
    zeb::screen().pressKey(zeb::key::Enter);
}

void TextViewer::showPortChoice(bool on) {
    if (on) {
        window_->hide(Status);
        window_->unhide(PortChoice);
        window_->enable(PortChoice);
    } else {
        window_->disable(PortChoice);
        window_->hide(PortChoice);
        window_->unhide(Status);
    }
}

void TextViewer::printToPort() {
    zeb::Screen& screen = zeb::screen();
    setStatusLine("Printing: " + fileName_);
    showStatusLine(true);

    zeb::ReportLayout layout;
    layout.pageLength = kPrintPageLength;
    layout.pageWidth = kCols;
    layout.sections.push_back({zeb::SectionRole::Detail, 1, {zeb::fieldItem(1, 1, zeb::stringField(entry_), {}, kCols)}});
    layout.sections.push_back({zeb::SectionRole::Footer, 1, {zeb::formFeedItem(1, 1)}});
    zeb::Report report(std::move(layout));
    // The line prints as the file has it where the device takes UTF-8.
    report.setStoredTextSource([this](const zeb::FieldRef&) -> zeb::Report::StoredTextLookup {
        return [this] { return std::optional<std::string_view>(printing_); };
    });

    if (report.open(zeb::clip(text(port_))) != zeb::Status::Ok) {
        ReportFileError("Report could not be opened");
    } else {
        screen.setLastKey(zeb::key::None);
        for (std::size_t i = 0; i < lines_.count(); ++i) {
            const auto line = source_.text(i);
            if (!line || !printLine(report, *line)) break;
            if (screen.keyWaiting()) {
                handleKeysWhileBusy();
                if (screen.lastKey() == Esc) break;
            }
        }
        if (report.close() != zeb::Status::Ok) ReportFileError("Report could not be written");
    }
    window_->select(List);
    setStatusLine("Viewing: " + fileName_);
    showStatusLine(true);
    blankPort();
}

// A form feed is the file's own page break (a report's pages begin with one): it ends the
// printed page there, and the viewer's own count of the page's lines starts again.
bool TextViewer::printLine(zeb::Report& report, std::string_view line) {
    const bool hasFeed = line.find('\f') != std::string_view::npos;
    for (;;) {
        const std::size_t feed = line.find('\f');
        const std::string_view piece = line.substr(0, feed);
        // Beside a form feed, an empty piece is no line of its own (a report's page ends with a
        // form feed after its last line): printing it would feed an empty page.
        if (!piece.empty() || !hasFeed) {
            setText(entry_, zeb::cp437::fromUtf8(piece));
            printing_ = piece;
            if (report.print(1) != zeb::Status::Ok) return false;
        }
        if (feed == std::string_view::npos) return true;
        report.breakPage();
        line.remove_prefix(feed + 1);
    }
}

void TextViewer::blankPort() { setText(port_, ""); }
