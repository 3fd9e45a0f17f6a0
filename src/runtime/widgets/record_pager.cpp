#include "runtime/widgets/record_pager.h"
#include "runtime/text/strings.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>

namespace zeb {

bool PagedRecord::sameContent(const PagedRecord& other) const {
    return position == other.position && record == other.record && memo == other.memo;
}

RecordPager::RecordPager(RecordFile& file, int key, int rows)
    : file_(file), key_(key), rows_(rows < 1 ? 1 : static_cast<std::size_t>(rows)) {}

// The field typed text locates by: the key's first string field (the fields before it, the
// group the list is in, stay those of the highlighted record), or else a leading number.
std::optional<std::size_t> RecordPager::locateField() const {
    const RecordLayout& layout = file_.layout();
    if (key_ < 0 || static_cast<std::size_t>(key_) >= layout.keys.size()) return std::nullopt;
    const KeyDecl& key = layout.keys[static_cast<std::size_t>(key_)];
    for (std::size_t i = 0; i < key.fields.size(); ++i)
        if (layout.fields[static_cast<std::size_t>(key.fields[i])].type == FieldType::String) return i;
    if (!key.fields.empty() && layout.fields[static_cast<std::size_t>(key.fields[0])].type == FieldType::Real)
        return 0;
    return std::nullopt;
}

bool RecordPager::canLocate() const { return locateField().has_value(); }

PagedRecord RecordPager::snapshot() const {
    const RecordBuffers b = file_.buffers();
    return PagedRecord{file_.position(key_), {b.record.begin(), b.record.end()},
                       {b.memo.begin(), b.memo.end()}};
}

void RecordPager::load(std::size_t row) const {
    const RecordBuffers b = file_.buffers();
    const PagedRecord& r = page_[row];
    std::copy(r.record.begin(), r.record.end(), b.record.begin());
    std::copy(r.memo.begin(), r.memo.end(), b.memo.begin());
}

RecordPager::Current RecordPager::makeCurrent(std::size_t row) {
    const std::string position = page_[row].position;
    Status s = file_.reset(key_, position);
    if (s == Status::Ok) s = file_.next();
    if (s == Status::NoRecord || (s == Status::Ok && file_.position(key_) != position))
        return {setStatus(Status::RecordNotFound, file_.name(), "the highlighted record was deleted"), false};
    if (s != Status::Ok) return {s, false};
    PagedRecord now = snapshot();
    if (now.sameContent(page_[row])) return {Status::Ok, false};
    page_[row] = std::move(now);
    return {Status::Ok, true};
}

RecordPager::Anchored RecordPager::emptyPage(Status s) {
    page_.clear();
    return {s, 0};
}

// Reads up to `count` records that follow (or precede) the record at `anchor`, nearest first.
// The sequence hands back the anchor itself first; when it does not, the anchor has vanished
// (RecordNotFound) and the records around it are no longer where the page says. A record the
// page already holds is not shown twice: the reading fails (see RecordsMet).
Status RecordPager::readFrom(const std::string& anchor, Direction d, std::size_t count, std::vector<PagedRecord>& out,
                             RecordsMet& met) {
    if (count == 0) return Status::Ok;
    Status s = file_.reset(key_, anchor);
    const auto read = [&] { return d == Direction::Forward ? file_.next() : file_.previous(); };
    if (s == Status::Ok) s = read();
    if (s == Status::NoRecord || (s == Status::Ok && file_.position(key_) != anchor))
        return setStatus(Status::RecordNotFound, file_.name(), "the record in view was deleted");
    if (s != Status::Ok) return s;
    for (std::size_t n = 0; n < count; ++n) {
        s = read();
        if (s == Status::NoRecord) break;
        if (s == Status::Ok) s = met.meet(file_);
        if (s != Status::Ok) return s;
        out.push_back(snapshot());
    }
    return Status::Ok;
}

// Builds the page with `anchor` on `row` (or as near to it as the records above allow), filling
// below it and, where the file ends early, further above.
RecordPager::Anchored RecordPager::fillAround(PagedRecord anchor, std::size_t row) {
    row = std::min(row, rows_ - 1);
    std::vector<PagedRecord> before;  // nearest first
    std::vector<PagedRecord> after;
    RecordsMet met;
    met.remember(anchor.position);
    Status s = readFrom(anchor.position, Direction::Backward, row, before, met);
    if (s == Status::Ok)
        s = readFrom(anchor.position, Direction::Forward, rows_ - 1 - before.size(), after, met);
    if (s == Status::Ok && before.size() == row && before.size() + 1 + after.size() < rows_) {
        const std::string from = before.empty() ? anchor.position : before.back().position;
        s = readFrom(from, Direction::Backward, rows_ - 1 - before.size() - after.size(), before, met);
    }
    if (s != Status::Ok) return emptyPage(s);
    page_.clear();
    page_.insert(page_.end(), std::make_move_iterator(before.rbegin()), std::make_move_iterator(before.rend()));
    page_.push_back(std::move(anchor));
    page_.insert(page_.end(), std::make_move_iterator(after.begin()), std::make_move_iterator(after.end()));
    return {Status::Ok, before.size()};
}

RecordPager::Anchored RecordPager::first() {
    Status s = file_.set(key_);
    if (s == Status::Ok) s = file_.next();
    if (s != Status::Ok) return emptyPage(s);
    return fillAround(snapshot(), 0);
}

RecordPager::Anchored RecordPager::last() {
    Status s = file_.set(key_);
    if (s == Status::Ok) s = file_.previous();  // a fresh sequence read backwards starts at the end
    if (s != Status::Ok) return emptyPage(s);
    return fillAround(snapshot(), rows_ - 1);
}

RecordPager::Anchored RecordPager::refresh(std::size_t row) {
    if (page_.empty()) return first();
    row = std::min(row, page_.size() - 1);
    const PagedRecord old = page_[row];
    Status s = file_.reset(key_, old.position);
    if (s == Status::Ok) s = file_.next();
    if (s == Status::Ok && file_.position(key_) == old.position) return fillAround(snapshot(), row);

    // The record is gone: the first one not below its key takes its place.
    const RecordBuffers b = file_.buffers();
    std::copy(old.record.begin(), old.record.end(), b.record.begin());
    s = file_.setAt(key_);
    if (s == Status::Ok) s = file_.next();
    if (s == Status::Ok) return fillAround(snapshot(), row);
    if (s == Status::NoRecord) return last();  // it was the last record: the one before it
    return emptyPage(s);
}

namespace {
// The spellings a typed prefix is tried in: keys order upper before lower case, and users type
// "acc" when they look for "Account".
std::vector<std::string> spellings(std::string_view prefix) {
    const std::string capital = prefix.empty() ? "" : asciiUpper(prefix.front()) + std::string(prefix.substr(1));
    std::vector<std::string> out{std::string(prefix)};
    for (const std::string& s : {capital, upper(prefix), lower(prefix)})
        if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
    return out;
}
}  // namespace

// The first record not below the key in the buffer; nullopt with NoRecord past the end.
std::optional<PagedRecord> RecordPager::seek(Status& s) {
    s = file_.setAt(key_);
    if (s == Status::Ok) s = file_.next();
    if (s != Status::Ok) return std::nullopt;
    return snapshot();
}

RecordPager::Anchored RecordPager::locate(std::string_view prefix, std::size_t fromRow) {
    const std::optional<std::size_t> at = locateField();
    if (!at || prefix.empty()) return {setStatus(Status::InvalidRequest, file_.name()), 0};
    const RecordLayout& layout = file_.layout();
    const RecordBuffers b = file_.buffers();
    const std::span<const int> keyFields = layout.keys[static_cast<std::size_t>(key_)].fields;
    const FieldRef field = fieldRef(layout, b.record, keyFields[*at]);
    // The probe: the highlighted record's group, the typed text, everything after it lowest.
    const auto probe = [&] {
        clearRecord(layout, b.record);
        if (!page_.empty()) {
            const PagedRecord& group = page_[std::min(fromRow, page_.size() - 1)];
            for (std::size_t i = 0; i < *at; ++i) {
                const FieldDecl& f = layout.fields[static_cast<std::size_t>(keyFields[i])];
                std::copy_n(group.record.begin() + static_cast<std::ptrdiff_t>(f.offset), f.size,
                            b.record.begin() + static_cast<std::ptrdiff_t>(f.offset));
            }
        }
    };

    std::optional<PagedRecord> found;
    if (field.type == FieldType::Real) {
        // A number is typed digit by digit: 1, then 12 finds the first number from 12 on.
        double number = 0;
        const auto [end, error] = std::from_chars(prefix.data(), prefix.data() + prefix.size(), number);
        if (error != std::errc() || end != prefix.data() + prefix.size())
            return {setStatus(Status::InvalidRequest, file_.name()), 0};
        probe();
        storeReal(field.data, number);
        Status s = Status::Ok;
        found = seek(s);
        if (s != Status::Ok && s != Status::NoRecord) return emptyPage(s);
    } else {
        // The first record at or after the text as typed is the nearest; a record that really
        // begins with the text in another case is better.
        for (const std::string& spelling : spellings(prefix)) {
            probe();
            assignString(field.data, field.size, spelling);
            Status s = Status::Ok;
            std::optional<PagedRecord> r = seek(s);
            if (s == Status::NoRecord) continue;
            if (s != Status::Ok) return emptyPage(s);
            const bool begins = beginsWithIgnoringCase(stringOf(field.data, field.size), prefix);
            if (!found || begins) found = std::move(r);
            if (begins) break;
        }
    }
    if (!found) return last();  // every key is below the text: the nearest is the last record
    return placed(std::move(*found), 0);
}

// The page showing `record`: the page as it is when the record is on it, else a page read
// with it on `row`.
RecordPager::Anchored RecordPager::placed(PagedRecord record, std::size_t row) {
    const auto onPage = std::find_if(page_.begin(), page_.end(),
                                     [&](const PagedRecord& r) { return r.position == record.position; });
    if (onPage != page_.end()) {
        *onPage = std::move(record);
        return {Status::Ok, static_cast<std::size_t>(onPage - page_.begin())};
    }
    return fillAround(std::move(record), row);
}

RecordPager::Anchored RecordPager::around(const std::string& position, std::size_t row) {
    Status s = file_.reset(key_, position);
    if (s == Status::Ok) s = file_.next();
    if (s == Status::Ok && file_.position(key_) == position) return fillAround(snapshot(), row);
    return refresh(row);
}

RecordPager::Shifted RecordPager::shift(int delta) {
    if (page_.empty() || delta == 0) return {Status::Ok, 0};
    std::vector<PagedRecord> more;  // nearest first
    // Only the records read now are checked: one on the page may have moved past its edge since.
    RecordsMet met;
    if (delta > 0) {
        met.remember(page_.back().position);
        const Status s = readFrom(page_.back().position, Direction::Forward, static_cast<std::size_t>(delta), more, met);
        if (s != Status::Ok) return {s, 0};
        page_.insert(page_.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
        const std::size_t dropped = page_.size() > rows_ ? page_.size() - rows_ : 0;
        page_.erase(page_.begin(), page_.begin() + static_cast<std::ptrdiff_t>(dropped));
        return {Status::Ok, static_cast<int>(dropped)};
    }
    met.remember(page_.front().position);
    const Status s = readFrom(page_.front().position, Direction::Backward, static_cast<std::size_t>(-delta), more, met);
    if (s != Status::Ok) return {s, 0};
    page_.insert(page_.begin(), std::make_move_iterator(more.rbegin()), std::make_move_iterator(more.rend()));
    if (page_.size() > rows_) page_.resize(rows_);
    return {Status::Ok, -static_cast<int>(more.size())};
}

}  // namespace zeb
