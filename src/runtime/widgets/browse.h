#pragma once
// The browse service: a record file in key order shown in a window's list control, read a page
// at a time (opening a list costs the same on a file of a million records as on a thousand).
// The browse is the list's ListSource; the procedure drives it with a step loop:
//
//   Browse browse;
//   Window w(...);
//   int list = w.list(4, 4, 10, 50, browse, 3);
//   ...
//   browse.setHeadings({"         Project", " No      Name", rule});
//   browse.start(ProjectFile(), PRO_PROJECT_KEY, w, list);
//   for (;;) switch (browse.step()) {
//       case BrowseEvent::FormatLine:     browse.setLine(lineOf(PRO)); break;
//       case BrowseEvent::HighlightMoved: w.display(2, 5); break;
//       case BrowseEvent::NothingToList:  ...; break;
//       case BrowseEvent::ControlEvent:   ... w.completed(), screen().lastKey() ...; break;
//       case BrowseEvent::CallAgain:      break;
//   }
//   browse.end();
//
// Whenever step() returns, except on FormatLine, the file's record buffer and memo hold the
// highlighted record as it was last read, and it is the file's current record (the one that
// put, remove and hold act on). On FormatLine they hold the record whose line is asked for. The page is read
// afresh from the file around the highlighted record when the browse starts and at the first
// step after every ControlEvent or NothingToList (a form may have added, changed or deleted
// records, here or at another station); when the highlighted record has vanished, its
// neighbour is highlighted. A record the procedure added after a control event, or changed so
// that its key moved, is highlighted where it now lies (the file's current record when the
// step comes back). Scrolling and the locator read only the records coming into view.
//
// Keys on the list: Up/Down, PgUp/PgDn, Home/End, a click; typed characters locate by the key
// over the whole file (RecordPager::locate: a name by its first letters, a number digit by
// digit), otherwise among the lines in view. Enter, a double click, Insert and Delete complete
// the list.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/records/record_file.h"
#include "runtime/lists/list_source.h"
#include "runtime/screen/window.h"
#include "runtime/widgets/record_pager.h"

namespace zeb {

enum class BrowseEvent {
    FormatLine,      // the record is in the buffer: answer with setLine()
    HighlightMoved,  // the buffer holds the newly highlighted record
    NothingToList,   // the file has no record to show; the buffer is as the last read left it
    ControlEvent,    // a control of the window completed: the window's completed()
    CallAgain,       // an event was handled that needs nothing of the procedure
};

class Browse : public ListSource {
public:
    Browse() = default;
    Browse(const Browse&) = delete;
    Browse& operator=(const Browse&) = delete;

    // The fixed heading lines above the records (the list control is told how many).
    void setHeadings(std::vector<std::string> lines) { headings_ = std::move(lines); }

    void start(RecordFile& file, int key, Window& window, int listControl);
    BrowseEvent step();
    // The line for the record of the last FormatLine.
    void setLine(std::string_view text) { line_ = std::string(text); }
    // Ends the browse and empties the list (heading lines included).
    void end();

    bool started() const { return pager_.has_value(); }
    // Reads the highlighted record afresh into the file's buffers, for a choice that must be a
    // record the file still holds: false when the list shows none, or when it has vanished from
    // the file (another station deleted it), the buffers then holding nothing to choose. The
    // next step reads the page again in either case.
    bool rereadHighlighted();

    // ---- ListSource (called by the list control)
    int count() override;
    std::string line(int n) override;
    int shift(int delta) override;
    int locate(std::string_view prefix, int first) override;

private:
    struct Row {
        std::optional<std::string> line;  // empty until formatted
    };
    void reread();
    void afterPageChange(const std::vector<PagedRecord>& before, const std::vector<Row>& lines);
    void highlightRow(std::size_t row);
    std::optional<std::size_t> highlightedRow();
    bool reportReadError(Status s);

    std::vector<std::string> headings_;
    RecordFile* file_ = nullptr;
    Window* window_ = nullptr;
    int list_ = 0;
    std::optional<RecordPager> pager_;
    std::vector<Row> rows_;                  // one per page row
    std::optional<std::size_t> formatting_;  // the row whose FormatLine is outstanding
    std::string line_;
    // Where the browse stands between two steps.
    enum class Stage {
        ReadPage,       // the page is read afresh first (at the start, after a control event);
                        // a file with nothing to list is reported
        ReadPageAgain,  // the same after that report, which is not made twice: the procedure's
                        // answer may have added a record, or left the file empty
        Browsing,       // the lines, the highlighted record and the user's next event
        ReportControl,  // a control completed: reported once the highlight is told
    };
    Stage stage_ = Stage::ReadPage;
    bool repairing_ = false;  // a keys repair is under way: its own reads report as they are
    bool drawDue_ = false;
    int key_ = 0;
    std::string current_;                    // the record last made current, until the page reads
    std::optional<std::string> handedOver_;  // the record current when a control event was reported
    std::optional<PagedRecord> reported_;    // the record last reported highlighted
    Status shownError_ = Status::Ok;         // the read error last shown to the user
};

}  // namespace zeb
