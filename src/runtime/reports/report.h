#pragma once
// Printing a report layout (runtime/reports/report_layout.h) to a device.
//
//   Report report(layout);
//   report.bindPageCounter(&page);      // optional; updated as pages start
//   report.bindLineCounter(&line);      // optional; lines printed on the current page
//   report.open(deviceName);            // a port name or a file name; or open(tempFile)
//   report.print(2); ...                // detail sections by number
//   report.close();                     // the first write error, if any, shows here
//                                       // (destroying the Report releases the layout)
//
// Paging: a page starts when the first line is printed on it (an empty report writes nothing);
// the page header comes first on every page; a section that does not fit in the rest of the
// page starts a new page (one taller than a whole page is split); the page footer ends every
// page, the last one included, at the page's last lines.
// Output is plain text: trailing blanks are cut from every line, empty lines before a form
// feed and at the end are not written (they would only feed paper), a form feed separates two
// pages unless the first one already ended with one (a FormFeed item of the footer), and no
// form feed follows the last page except one printed by an item. Line ends and character set
// follow the device (runtime/reports/devices.h); files get UTF-8 and LF line ends.
//
// A text field or text block whose record another tool wrote with characters the buffers lack
// prints, on a device that takes UTF-8, the text as stored (see setStoredTextSource); other
// devices print the buffers' look-alikes.
//
// Every operation leaves its status through setStatus; after a failure the report prints
// nothing more and close() returns the failure.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/status.h"
#include "runtime/reports/report_layout.h"
#include "runtime/reports/temp_file.h"
#include "runtime/reports/text_block.h"
#include "runtime/text/picture.h"

namespace zeb {

class OutputChannel;

class Report {
public:
    explicit Report(ReportLayout layout);
    ~Report();  // closes the report if still open; errors are then lost
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    void bindPageCounter(std::int16_t* pageCounter) { pageCounter_ = pageCounter; }
    void bindLineCounter(std::uint8_t* lineCounter) { lineCounter_ = lineCounter; }
    // Where the report finds a printed text field's stored text (RecordFile::storedText): asked
    // once for each text item when the report opens, the source answers with how to get that
    // field's text as stored (the UTF-8, or nullopt to print the field as the buffers hold it),
    // or with nothing for a field that never has one.
    using StoredTextLookup = std::function<std::optional<std::string_view>()>;
    using StoredTextSource = std::function<StoredTextLookup(const FieldRef&)>;
    void setStoredTextSource(StoredTextSource source) { storedText_ = std::move(source); }

    // Opens the report on a port (a port name as devices.h defines it) or else a file of that
    // name, created or emptied (mode 0644). Blanks around the name are not part of it. An
    // empty name is refused (InvalidRequest) and nothing is written. The counters restart.
    Status open(std::string_view deviceName);
    // Opens the report on a temporary file made by createTempReportFile. If the report then
    // fails (a full disk), the file is removed.
    Status open(TempReportFile file);
    bool isOpen() const { return channel_ != nullptr; }

    // Prints a detail section by its number. InvalidRequest for a header, footer or unknown
    // number, or when the report is not open.
    Status print(int sectionNumber);

    // Ends the current page here: the next section printed starts a new page, as when the
    // page is full. Nothing changes before the first line of a page, and a break that no
    // section follows feeds no empty page.
    void breakPage() { pageBreakDue_ = line_ > 0; }

    // Ends the last page (its footer), writes everything out and closes the device; for a print
    // command, waits for it and reports its failure.
    Status close();

private:
    // A line in code page 437, one byte a character; a character it cannot show is given in
    // `stored` by its place, as the UTF-8 to write there.
    struct StoredCell {
        std::size_t at;
        std::string_view utf8;
    };
    struct Line {
        std::string text;
        bool formFeed = false;
        std::vector<StoredCell> stored;
    };
    // A stored text as one byte a character, and the UTF-8 of the characters those bytes cannot
    // show, by their place among the bytes, in order. Such characters are few in any text.
    struct StoredCells {
        std::string bytes;
        std::vector<StoredCell> unshown;
    };
    const StoredCells* storedCellsOf(int section, std::size_t item);
    Status prepare();
    Status start(std::unique_ptr<OutputChannel> channel);
    void render(int sectionIndex, std::vector<Line>& lines);
    int headerHeight() const;
    int footerHeight() const;
    int bodyEnd() const;
    void startPage();
    void endPage();
    void writeLine(const Line& line);
    static void appendWithStoredCells(const Line& line, std::string_view text, std::string& out);
    void publishCounters();

    ReportLayout layout_;
    std::vector<int> heights_;                             // lines of each section
    std::vector<std::vector<std::optional<Picture>>> pictures_;  // of each section's items
    int headerIndex_ = -1;
    int footerIndex_ = -1;
    std::unique_ptr<OutputChannel> channel_;
    std::int16_t* pageCounter_ = nullptr;
    std::uint8_t* lineCounter_ = nullptr;
    int page_ = 0;
    int line_ = 0;  // lines printed on the current page
    int pendingEmptyLines_ = 0;
    bool lastWasFormFeed_ = false;
    bool pageBreakDue_ = false;
    // Working room kept from line to line and record to record.
    std::vector<Line> detailLines_;
    std::vector<Line> pageLines_;  // the page header or footer
    TextBlockWrapper wrapper_;
    StoredTextSource storedText_;
    std::vector<std::vector<StoredTextLookup>> storedLookups_;  // of each section's items
    StoredCells storedCells_;
};

}  // namespace zeb
