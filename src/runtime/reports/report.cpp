/*
 * Lays out the sections of a report as lines of one-byte cells and sends them page by page to an
 * output channel. Opening checks the layout and measures its sections before a destination is
 * touched, then installs the channel and restarts the counters. Printing renders a detail section
 * into reused lines, decides whether a new page is due, and passes the lines to a single writer
 * that holds back empty ones; page header and footer take the same path. The writer does not move
 * the line position, so its callers advance it after each line. Write failures stay in the
 * channel, where printing and closing look for them.
 */
#include "runtime/reports/report.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>

#include "runtime/core/cp437.h"
#include "runtime/reports/devices.h"
#include "runtime/reports/output_channel.h"
#include "runtime/reports/text_block.h"
#include "runtime/text/strings.h"

namespace zeb {
namespace {

// `section` is an index from 0 and `item` a number from 1, with 0 meaning the section as a whole:
// (1, 3, ...) reads "section 2, item 3".
Status layoutFault(std::size_t section, std::size_t item, std::string_view what) {
    std::string detail = "report layout, section " + std::to_string(section + 1);
    if (item > 0) detail += ", item " + std::to_string(item);
    detail += ": ";
    detail += what;
    return setStatus(Status::InvalidRequest, {}, detail);
}

}  // namespace

Report::Report(ReportLayout layout) : layout_(std::move(layout)) {}

// Closing here still renders the footer and writes the bound counters, so the fields and counters
// the report points to must outlive it.
Report::~Report() {
    if (channel_) close();
}

// Rebuilds what depends on the layout, so a report can be opened again after a close. The three
// lists run parallel to the sections, and a fault may leave them partly filled; that does no harm
// because no channel is installed then and print() refuses.
Status Report::prepare() {
    headerIndex_ = footerIndex_ = -1;
    heights_.clear();
    pictures_.clear();
    storedLookups_.clear();
    if (layout_.pageLength < 1 || layout_.pageWidth < 1) {
        return setStatus(Status::InvalidRequest, {}, "report layout: the page has no lines or no columns");
    }
    for (std::size_t s = 0; s < layout_.sections.size(); ++s) {
        const ReportSection& section = layout_.sections[s];
        // For a detail section this refers to the footer's index, but it is read and set only
        // under the role test below.
        int& roleIndex = section.role == SectionRole::Header ? headerIndex_ : footerIndex_;
        if (section.role != SectionRole::Detail) {
            if (roleIndex >= 0) return layoutFault(s, 0, "a second page header or footer");
            roleIndex = static_cast<int>(s);
        }
        int height = std::max(section.height, 1);
        auto& pictures = pictures_.emplace_back();
        auto& lookups = storedLookups_.emplace_back(section.items.size());
        for (std::size_t i = 0; i < section.items.size(); ++i) {
            const ReportItem& item = section.items[i];
            std::optional<Picture> picture;
            if (item.line < 1 || item.column < 1) return layoutFault(s, i + 1, "lines and columns count from 1");
            if (item.kind == ItemKind::Field) {
                if (!item.field.data) return layoutFault(s, i + 1, "no field bound");
                if (!item.picture.empty()) {
                    picture = parsePicture(item.picture);
                    if (!picture) return layoutFault(s, i + 1, "\"" + item.picture + "\" is not a picture");
                } else if (item.field.type != FieldType::String) {
                    return layoutFault(s, i + 1, "a field that is not a string needs a picture");
                }
            }
            if (item.kind == ItemKind::TextBlock) {
                if (!item.field.data || item.field.type != FieldType::String) {
                    return layoutFault(s, i + 1, "a text block needs a string or memo");
                }
                if (item.lines < 1 || item.columns < 1) return layoutFault(s, i + 1, "a text block needs lines and columns");
            }
            // Only items printed from raw text can have a stored form; a field with a picture is
            // formatted from its value. The source is asked here once, and the lookup it returns
            // is called at each rendering.
            const bool text = (item.kind == ItemKind::Field && item.picture.empty()) || item.kind == ItemKind::TextBlock;
            if (storedText_ && text) lookups[i] = storedText_(item.field);
            // Pushed for items without a picture too, so that the item's index finds its own
            // entry.
            pictures.push_back(picture);
            height = std::max(height, item.line + (item.kind == ItemKind::TextBlock ? item.lines - 1 : 0));
        }
        heights_.push_back(height);
    }
    // At least one body line must remain, or a fresh page would already be full after its header.
    // With 60 lines, a header of 5 and a footer of 3, the body has 52.
    if (headerHeight() + footerHeight() >= layout_.pageLength) {
        return setStatus(Status::InvalidRequest, {}, "report layout: page header and footer leave no room on the page");
    }
    return setStatus(Status::Ok);
}

int Report::headerHeight() const { return headerIndex_ >= 0 ? heights_[headerIndex_] : 0; }
int Report::footerHeight() const { return footerIndex_ >= 0 ? heights_[footerIndex_] : 0; }
// The value of line_ at which the body is full and the footer begins: 57 for 60 lines and a footer
// of 3.
int Report::bodyEnd() const { return layout_.pageLength - footerHeight(); }

Status Report::open(std::string_view deviceName) {
    if (channel_) return setStatus(Status::InvalidRequest, {}, "the report is already open");
    const std::string_view name = trim(deviceName);
    if (name.empty()) {
        return setStatus(Status::InvalidRequest, {}, "no destination was chosen for the report; nothing was printed");
    }
    // Checked before the destination is opened, since opening a file empties it: a faulty layout
    // leaves an existing file as it was.
    if (prepare() != Status::Ok) return lastStatus();
    const auto port = portName(name);
    auto channel = port ? openPortChannel(*port) : openFileChannel(name);
    if (!channel) return lastStatus();
    return start(std::move(channel));
}

Status Report::open(TempReportFile file) {
    if (channel_) return setStatus(Status::InvalidRequest, {}, "the report is already open");
    if (!file.fd) return setStatus(Status::InvalidRequest, file.path, "the temporary report file is not open");
    if (prepare() != Status::Ok) {
        ::unlink(file.path.c_str());  // it was made for this report alone
        return lastStatus();
    }
    // From here the channel owns the descriptor and removes the file itself if writing fails.
    return start(openTempFileChannel(std::move(file)));
}

Status Report::start(std::unique_ptr<OutputChannel> channel) {
    channel_ = std::move(channel);
    page_ = 0;
    line_ = 0;
    pendingEmptyLines_ = 0;
    lastWasFormFeed_ = false;
    pageBreakDue_ = false;
    publishCounters();
    return setStatus(Status::Ok);
}

Status Report::print(int sectionNumber) {
    if (!channel_) return setStatus(Status::InvalidRequest, {}, "the report is not open");
    // failure() sets the status and text again, so lastStatus() returns the channel's first
    // failure even if other calls have changed the status since.
    if (channel_->failure() != Status::Ok) return lastStatus();
    if (sectionNumber < 1 || sectionNumber > static_cast<int>(layout_.sections.size())) {
        return setStatus(Status::InvalidRequest, {}, "the report layout has no section " + std::to_string(sectionNumber));
    }
    const int index = sectionNumber - 1;
    if (layout_.sections[index].role != SectionRole::Detail) {
        return setStatus(Status::InvalidRequest, {}, "the page header and footer print by themselves");
    }
    // Rendered before the page decision, which needs the section's height.
    render(index, detailLines_);
    const int height = static_cast<int>(detailLines_.size());
    if (line_ == 0) {
        startPage();
    } else if (pageBreakDue_ || (line_ + height > bodyEnd() && line_ > headerHeight())) {
        endPage();
        startPage();
    }
    pageBreakDue_ = false;
    for (const Line& line : detailLines_) {
        if (line_ >= bodyEnd()) {  // a section taller than a page goes on over the next
            endPage();
            startPage();
        }
        writeLine(line);
        ++line_;
    }
    publishCounters();
    return channel_->failure() != Status::Ok ? lastStatus() : setStatus(Status::Ok);
}

Status Report::close() {
    if (!channel_) return setStatus(Status::InvalidRequest, {}, "the report is not open");
    // The footer goes through the channel, so it must be written before finish(). A report without
    // pages gets none, and after a failure there is no point in rendering it.
    if (page_ > 0 && channel_->failure() == Status::Ok) endPage();
    const Status status = channel_->finish();
    channel_.reset();
    publishCounters();
    return status;
}

// The stored text of a printed text field as cells, when the device takes UTF-8 and the field
// holds a text another tool stored that the buffers could not hold exactly; else nullptr.
const Report::StoredCells* Report::storedCellsOf(int section, std::size_t item) {
    // The lookup is empty for items that never have a stored text. The result lives in one shared
    // buffer that the next call overwrites.
    const StoredTextLookup& lookup = storedLookups_[static_cast<std::size_t>(section)][item];
    if (!lookup || !channel_->utf8()) return nullptr;
    const std::optional<std::string_view> stored = lookup();
    if (!stored) return nullptr;
    const std::string_view text = *stored;
    std::string& bytes = storedCells_.bytes;
    bytes.clear();
    storedCells_.unshown.clear();
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t run = cp437::asciiRunEnd(text, i);
        bytes.append(text, i, run - i);  // an ASCII character is its own byte
        i = run;
        if (i == text.size()) break;
        char byte;
        const std::size_t length = cp437::readCharacter(text, i, byte);
        // This view points into the looked-up text, not into a copy, and ends up in the rendered
        // lines. That text must therefore stay in place until the lines are written.
        const std::string_view utf8 = text.substr(i, length);
        // A byte that is no UTF-8 prints as the '?' it reads as, never as itself, and so does a
        // control character of the range U+0080..U+009F: data never drives the printer.
        const bool control = length == 2 && utf8[0] == '\xC2' && static_cast<unsigned char>(utf8[1]) < 0xA0;
        // True when the byte alone is enough for the output. The control test covers C2 80 to C2
        // 9F: C2 85 becomes '?', while C2 A0 is an ordinary character.
        const bool shown = length == 1 || control || cp437::isStorageFormOf(byte, utf8);
        // The byte of a glyph such as a smiling face is a control byte, which would print as a
        // blank: the cell holds a '?' while it is laid out.
        if (control || (!shown && printableChar(byte) != byte)) byte = '?';
        // The size before the append is the place of the byte added next. Each character takes one
        // cell whatever its UTF-8 length, so columns stay aligned: for "a", a three-byte character
        // that cannot be shown and "b", there are three cells and one entry at place 1.
        if (!shown) storedCells_.unshown.push_back({bytes.size(), utf8});
        bytes += byte;
        i += length;
    }
    return &storedCells_;
}

// Renders into lines kept from the last time, so that a report of many records does not
// allocate its lines anew for every one.
void Report::render(int index, std::vector<Line>& lines) {
    const ReportSection& section = layout_.sections[index];
    lines.resize(static_cast<std::size_t>(heights_[index]));
    // The lines still hold the previous record; clearing keeps their allocated room.
    for (Line& line : lines) {
        line.text.clear();
        line.formFeed = false;
        line.stored.clear();
    }
    const auto width = static_cast<std::size_t>(layout_.pageWidth);
    // Puts `text` cut or padded with blanks to `cells` characters at the position, its
    // control characters printed as blanks. `stored` gives the UTF-8 of characters of a
    // stored text, from `from` on, that the bytes of `text` cannot show.
    auto place = [&](int line, int column, std::string_view text, std::size_t cells, const StoredCells* stored = nullptr,
                     std::size_t from = 0) {
        // Columns count from 1, places from 0. What passes the right edge is cut: on a page 80
        // wide, 10 cells at column 75 start at place 74 and keep 6.
        const auto at = static_cast<std::size_t>(column - 1);
        if (at >= width) return;
        cells = std::min(cells, width - at);
        text = text.substr(0, std::min(text.size(), cells));
        Line& target = lines[line - 1];
        std::string& out = target.text;
        if (out.size() < at + cells) out.resize(at + cells, ' ');
        const auto dest = out.begin() + static_cast<std::ptrdiff_t>(at);
        const auto padding = std::transform(text.begin(), text.end(), dest, printableChar);
        std::fill(padding, dest + static_cast<std::ptrdiff_t>(cells), ' ');
        // A later item overwrites an earlier one where they overlap. Its stored characters must go
        // as well, or they would be written in place of the new text.
        std::erase_if(target.stored, [&](const StoredCell& c) { return c.at >= at && c.at < at + cells; });
        if (!stored) return;
        const auto& unshown = stored->unshown;
        // `from` is where this row starts in the whole text. With `from` 20, an entry at 23 lands
        // 3 cells after the item's first one.
        auto c = std::lower_bound(unshown.begin(), unshown.end(), from,
                                  [](const StoredCell& cell, std::size_t place) { return cell.at < place; });
        for (; c != unshown.end() && c->at < from + text.size(); ++c) target.stored.push_back({at + c->at - from, c->utf8});
    };
    for (std::size_t i = 0; i < section.items.size(); ++i) {
        const ReportItem& item = section.items[i];
        switch (item.kind) {
            case ItemKind::Text: place(item.line, item.column, item.text, item.text.size()); break;
            case ItemKind::Field: {
                const std::optional<Picture>& picture = pictures_[index][i];
                // The item's own width comes first, then the picture's, then the size of the
                // field.
                const int columns = item.width > 0 ? item.width
                                    : picture  ? picture->width
                                               : static_cast<int>(item.field.size);
                const auto cells = static_cast<std::size_t>(std::max(columns, 0));
                if (picture) {
                    place(item.line, item.column, formatField(*picture, item.field), cells);
                } else if (const StoredCells* stored = storedCellsOf(index, i)) {
                    place(item.line, item.column, stored->bytes, cells, stored);
                } else {
                    place(item.line, item.column, stringOf(item.field.data, item.field.size), cells);
                }
                break;
            }
            case ItemKind::TextBlock: {
                const StoredCells* stored = storedCellsOf(index, i);
                // Wrapping works on the one-byte cells, so a row's length is its number of
                // columns. offsetOf() then tells where the row began, which place() needs to pick
                // the stored characters belonging to it.
                const auto& rows = wrapper_.wrap(stored ? std::string_view(stored->bytes) : stringOf(item.field.data, item.field.size),
                                                 static_cast<std::size_t>(item.lines), static_cast<std::size_t>(item.columns));
                for (std::size_t r = 0; r < rows.size(); ++r) {
                    place(item.line + static_cast<int>(r), item.column, rows[r], rows[r].size(), stored,
                          stored ? wrapper_.offsetOf(rows[r]) : 0);
                }
                break;
            }
            // Only marks the line; writeLine() sends the form feed after the line's text.
            case ItemKind::FormFeed: lines[item.line - 1].formFeed = true; break;
        }
    }
}

void Report::startPage() {
    // The first page needs no separator. Later, a form feed already printed by an item is not
    // doubled.
    if (page_ > 0) {
        pendingEmptyLines_ = 0;  // paper the form feed would feed out anyway
        if (!lastWasFormFeed_) channel_->write("\f");
        lastWasFormFeed_ = true;
    }
    ++page_;
    line_ = 0;
    if (headerIndex_ >= 0) {
        render(headerIndex_, pageLines_);
        for (const Line& line : pageLines_) {
            writeLine(line);
            ++line_;
        }
    }
}

void Report::endPage() {
    // Without a footer there is nothing to place at the bottom, and the form feed of the next page
    // ends this one.
    if (footerIndex_ < 0) return;
    while (line_ < bodyEnd()) {
        writeLine(Line{});
        ++line_;
    }
    render(footerIndex_, pageLines_);
    for (const Line& line : pageLines_) {
        writeLine(line);
        ++line_;
    }
}

void Report::writeLine(const Line& line) {
    const std::string_view text = clip(line.text);
    // Held back until it is known whether text follows on this page. The caller still counts the
    // line, so line_ is the position in the layout and not the number of lines sent.
    if (text.empty() && !line.formFeed) {
        ++pendingEmptyLines_;
        return;
    }
    // The line goes straight into the channel's output, converted on the way where it must be:
    // a line of plain ASCII is its own UTF-8.
    const bool utf8 = channel_->utf8();
    const std::string_view lineEnd = channel_->lineEnd();
    channel_->writeWith([&](std::string& out) {
        if (!text.empty()) {
            for (int i = 0; i < pendingEmptyLines_; ++i) out += lineEnd;
            // Stored characters exist only on a channel that takes UTF-8, as storedCellsOf()
            // returns none otherwise, so this branch needs no test of `utf8`.
            if (!line.stored.empty()) {
                appendWithStoredCells(line, text, out);
            } else if (utf8) {
                cp437::appendUtf8(out, text);
            } else {
                out += text;
            }
            out += lineEnd;
        }
        // A line with a form feed but no text sends the form feed alone; the empty lines held back
        // are dropped below, as the page ends anyway.
        if (line.formFeed) out += '\f';
    });
    pendingEmptyLines_ = 0;
    lastWasFormFeed_ = line.formFeed;
}

// A line with characters of stored texts, for a device that takes UTF-8: those characters as
// stored, the others converted.
void Report::appendWithStoredCells(const Line& line, std::string_view text, std::string& out) {
    // The cells come in place order unless the line's items were not laid out left to right.
    const auto byPlace = [](const StoredCell& a, const StoredCell& b) { return a.at < b.at; };
    // Stays empty when the cells are already in order, which saves the copy; the loop below takes
    // that as the sign to use the line's own list.
    std::vector<StoredCell> sorted;
    if (!std::is_sorted(line.stored.begin(), line.stored.end(), byPlace)) {
        sorted = line.stored;
        std::sort(sorted.begin(), sorted.end(), byPlace);
    }
    std::size_t done = 0;
    // Writes the converted text up to each cell, then the stored character instead of the cell's
    // byte. For "a?b" with a cell at 1 that gives "a", the stored character and "b". Cells beyond
    // the clipped text are left out.
    for (const StoredCell& c : sorted.empty() ? line.stored : sorted) {
        if (c.at >= text.size()) break;
        cp437::appendUtf8(out, text.substr(done, c.at - done));
        out += c.utf8;
        done = c.at + 1;
    }
    cp437::appendUtf8(out, text.substr(std::min(done, text.size())));
}

void Report::publishCounters() {
    if (pageCounter_) *pageCounter_ = static_cast<std::int16_t>(page_);
    if (lineCounter_) *lineCounter_ = static_cast<std::uint8_t>(std::min(line_, 255));
}

}  // namespace zeb
