#include "runtime/widgets/browse.h"

#include <algorithm>

#include "runtime/records/keys_repair.h"
#include "runtime/widgets/message_window.h"

namespace zeb {

void Browse::start(RecordFile& file, int key, Window& window, int listControl) {
    file_ = &file;
    window_ = &window;
    list_ = listControl;
    key_ = key;
    handedOver_.reset();
    pager_.emplace(file, key, std::max(1, window.listControl(listControl).dataRows()));
    rows_.clear();
    formatting_.reset();
    line_.clear();
    reported_.reset();
    current_.clear();
    shownError_ = Status::Ok;
    stage_ = Stage::ReadPage;
    drawDue_ = true;
}

void Browse::end() {
    pager_.reset();
    rows_.clear();
    headings_.clear();
    formatting_.reset();
    line_.clear();
    reported_.reset();
    stage_ = Stage::ReadPage;
    current_.clear();
    handedOver_.reset();
    file_ = nullptr;
    window_ = nullptr;
    list_ = 0;
}

std::optional<std::size_t> Browse::highlightedRow() {
    if (!pager_ || pager_->empty()) return std::nullopt;
    const int line = window_->listControl(list_).highlighted();
    const int row = line - static_cast<int>(headings_.size()) - 1;
    if (row < 0 || row >= static_cast<int>(pager_->page().size())) return std::nullopt;
    return static_cast<std::size_t>(row);
}

void Browse::highlightRow(std::size_t row) {
    window_->listControl(list_).highlight(pager_->empty() ? 0 : static_cast<int>(headings_.size() + row + 1));
}

// A file that cannot be read says so once, not at every step that tries it again. Damaged keys
// are rebuilt where the program installed a repair, and the page is read again.
bool Browse::reportReadError(Status s) {
    if (s == Status::Ok || s == Status::NoRecord) {
        shownError_ = Status::Ok;
        return false;
    }
    if (s == Status::KeysInvalid && keysRepair() && !repairing_) {
        repairing_ = true;
        keysRepair()(*file_);
        reread();
        repairing_ = false;
        return true;
    }
    if (s != shownError_) {
        shownError_ = s;
        showMessageWindow("The list of " + file_->name() + " could not be read.\n\r" + "Error: " +
                          std::to_string(code(s)) + " - " + errorText() + "\n\r");
    }
    return true;
}

// The whole page afresh from the file, every line formatted anew: the records around the
// highlighted one may have been added, changed or deleted since they were read.
// After a control event the procedure may have called a form: a record it added, or changed
// so that its key moved, is the file's current record now, and it is highlighted wherever it
// lies; otherwise the record highlighted before stays so.
void Browse::reread() {
    const std::size_t row = highlightedRow().value_or(0);
    const std::string touched = handedOver_ ? file_->position(key_) : std::string();
    const bool follow = handedOver_ && !touched.empty() && touched != *handedOver_;
    handedOver_.reset();
    const RecordPager::Anchored a = follow ? pager_->around(touched, row) : pager_->refresh(row);
    reportReadError(a.status);
    rows_.assign(pager_->page().size(), Row{});
    highlightRow(a.row);
    drawDue_ = true;
    current_.clear();
}

// Keeps the lines of the records still in view after the page moved; the others wait for
// FormatLine.
void Browse::afterPageChange(const std::vector<PagedRecord>& before, const std::vector<Row>& lines) {
    const std::vector<PagedRecord>& now = pager_->page();
    std::vector<Row> kept(now.size());
    for (std::size_t i = 0; i < now.size(); ++i)
        for (std::size_t j = 0; j < before.size() && j < lines.size(); ++j)
            if (now[i].sameContent(before[j])) {
                kept[i] = lines[j];
                break;
            }
    rows_ = std::move(kept);
    drawDue_ = true;
    current_.clear();
}

BrowseEvent Browse::step() {
    if (!pager_) return BrowseEvent::NothingToList;
    if (formatting_) {
        if (*formatting_ < rows_.size()) rows_[*formatting_].line = std::move(line_);
        formatting_.reset();
        line_.clear();
    }
    if (stage_ == Stage::ReadPage || stage_ == Stage::ReadPageAgain) {
        const bool reportEmpty = stage_ == Stage::ReadPage;
        stage_ = Stage::Browsing;
        reread();
        if (pager_->empty()) {
            reported_.reset();
            window_->display(list_);
            drawDue_ = false;
            if (reportEmpty) {
                // The procedure may add a record in answer: look again at the next step.
                stage_ = Stage::ReadPageAgain;
                return BrowseEvent::NothingToList;
            }
        }
    }

    bool waited = false;
    bool rereadAfterVanish = false;
    for (;;) {
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            if (rows_[i].line) continue;
            pager_->load(i);
            formatting_ = i;
            return BrowseEvent::FormatLine;
        }
        const std::optional<std::size_t> row = highlightedRow();
        if (row && current_ != pager_->page()[*row].position) {
            // The page's reads (or an earlier highlight) left another record current in the
            // file; forms act on the current record, so read the highlighted one again.
            current_ = pager_->page()[*row].position;
            const RecordPager::Current c = pager_->makeCurrent(*row);
            if (c.status == Status::RecordNotFound) {
                if (!rereadAfterVanish) {  // deleted meanwhile: show what is there now
                    rereadAfterVanish = true;
                    reread();
                    continue;
                }
            } else {
                reportReadError(c.status);
            }
            if (c.changed) {
                rows_[*row].line.reset();
                continue;
            }
        }
        if (row) pager_->load(*row);
        if (drawDue_) {
            drawDue_ = false;
            window_->display(list_);
        }
        if (!row) {
            reported_.reset();
        } else if (!reported_ || !reported_->sameContent(pager_->page()[*row])) {
            // A new record, or the same one changed since: the procedure shows it afresh.
            reported_ = pager_->page()[*row];
            return BrowseEvent::HighlightMoved;
        }
        if (stage_ == Stage::ReportControl) {
            handedOver_ = current_;
            stage_ = Stage::ReadPage;  // a form the procedure calls may change any record
            return BrowseEvent::ControlEvent;
        }
        if (waited) return BrowseEvent::CallAgain;
        if (window_->handleOneEvent() != 0) stage_ = Stage::ReportControl;  // the window's completed()
        waited = true;
    }
}

bool Browse::rereadHighlighted() {
    const std::optional<std::size_t> row = highlightedRow();
    if (!row) return false;
    // Asked after a control event, so the next step reads the page afresh anyway.
    const RecordPager::Current c = pager_->makeCurrent(*row);
    if (c.status != Status::Ok) {
        if (c.status != Status::RecordNotFound) reportReadError(c.status);
        return false;
    }
    current_ = pager_->page()[*row].position;
    return true;
}

// ---- ListSource

int Browse::count() {
    const std::size_t records = pager_ ? pager_->page().size() : 0;
    return static_cast<int>(headings_.size() + records);
}

std::string Browse::line(int n) {
    if (n < 1) return {};
    const auto i = static_cast<std::size_t>(n - 1);
    if (i < headings_.size()) return headings_[i];
    const std::size_t row = i - headings_.size();
    if (row < rows_.size() && rows_[row].line) return *rows_[row].line;
    return {};  // not formatted yet; never presented, since formatting comes before the next wait
}

int Browse::shift(int delta) {
    if (!pager_ || delta == 0) return 0;
    const std::vector<PagedRecord> before = pager_->page();
    const std::vector<Row> lines = rows_;
    int moved = 0;
    if (delta >= kShiftToEnd) {
        const RecordPager::Anchored a = pager_->last();
        reportReadError(a.status);
        // Far enough that every old line number lands beyond the new last line.
        moved = delta - count();
    } else if (delta <= -kShiftToEnd) {
        const RecordPager::Anchored a = pager_->first();
        reportReadError(a.status);
        moved = delta;
    } else {
        const RecordPager::Shifted s = pager_->shift(delta);
        moved = s.moved;
        if (s.status == Status::RecordNotFound) {
            reread();  // deleted under the page: read it afresh around the highlighted record
            return 0;
        }
        reportReadError(s.status);
    }
    afterPageChange(before, lines);
    return moved;
}

int Browse::locate(std::string_view prefix, int first) {
    if (!pager_ || !pager_->canLocate()) return ListSource::locate(prefix, first);
    const std::vector<PagedRecord> before = pager_->page();
    const std::vector<Row> lines = rows_;
    const RecordPager::Anchored a = pager_->locate(prefix, highlightedRow().value_or(0));
    if (a.status == Status::InvalidRequest) return 0;  // text the key cannot hold, as a letter for a number
    afterPageChange(before, lines);
    if (reportReadError(a.status) || pager_->empty()) return 0;
    return static_cast<int>(headings_.size() + a.row + 1);
}

}  // namespace zeb
