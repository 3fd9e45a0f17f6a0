/*
 * Keeps headings and children as fixed-size byte entries in one ordered memory list, and finds,
 * compares and rewrites them in place. Entries written whole are laid out by compose, and the
 * readers pick fields out by the same offsets. Adding, reading or finding by key selects a current
 * entry, which putBack and removeCurrent then act on. For a commit, clearMarks comes first, then
 * findUnmarkedEqual and markUnchanged pair file records with children. Stored texts stay outside
 * the entries, tied to them by position.
 */
#include "model/work_list.h"

#include <algorithm>
#include <array>
#include <cstring>

using zeb::Status;

// Members are initialised in the order the header declares them: entrySize() needs layout_ and
// lineSize_, so both must stay declared before list_, scratch_ and probe_.
WorkList::WorkList(const zeb::RecordLayout& layout, int key, std::size_t lineSize, std::size_t maxBytes)
    : layout_(layout),
      key_(key),
      lineSize_(lineSize),
      list_(entrySize(), orderOfChildren(), maxBytes),
      scratch_(entrySize()),
      probe_(entrySize()) {}

// The kind byte decides first, so a heading's empty record is never compared with a child's key.
// Two headings compare equal.
int WorkList::compareEntries(const std::byte* a, const std::byte* b) const {
    if (a[0] != b[0]) return a[0] < b[0] ? -1 : 1;
    if (a[0] == std::byte{static_cast<unsigned char>(Kind::Heading)}) return 0;
    return zeb::compareByKey(layout_, key_, a + recordAt(), b + recordAt());
}

// The comparison captures this, so the list's order is tied to this object's address; the deleted
// copy operations keep that valid.
zeb::ListKey WorkList::orderOfChildren() const {
    return zeb::ListKey([this](const std::byte* a, const std::byte* b) { return compareEntries(a, b); });
}

// With a line size of 40 and a record of 100 bytes, the record starts at 41, the mark is at 141,
// the position at 142 and the memo at 398. The mark starts at 0, so a newly composed entry does
// not count as unchanged. `from` must hold at least the layout's record and memo sizes.
void WorkList::compose(std::byte* e, Kind kind, std::string_view line, const zeb::RecordBuffers& from,
                       std::string_view position) const {
    e[0] = std::byte{static_cast<unsigned char>(kind)};
    zeb::assignString(e + lineAt(), lineSize_, line);
    std::memcpy(e + recordAt(), from.record.data(), layout_.recordSize);
    e[markAt()] = std::byte{0};
    zeb::assignString(e + positionAt(), kPositionSize, position);
    std::memcpy(e + memoAt(), from.memo.data(), layout_.memo.size);
}

Status WorkList::clear() {
    headings_ = 0;
    storedTexts_.clear();
    return list_.clear();
}

Status WorkList::addHeading(std::string_view line) {
    std::vector<std::byte> record(layout_.recordSize);
    std::vector<std::byte> memo(layout_.memo.size);
    zeb::clearRecord(layout_, record);
    zeb::clearMemo(memo);
    compose(scratch_.data(), Kind::Heading, line, {record, memo}, "");
    const Status s = list_.addInKeyOrder(scratch_);
    // Counted only on success, since firstChild() is derived from it: with two headings the first
    // child is entry 3.
    if (s == Status::Ok) ++headings_;
    return s;
}

Status WorkList::add(std::string_view line, const zeb::RecordBuffers& from, std::string_view position,
                     std::vector<zeb::StoredText> texts) {
    // Composed in its place in the list: a load of thousands of long entries copies each once.
    const Status s =
        list_.addInKeyOrderWith([&](std::span<std::byte> e) { compose(e.data(), Kind::Child, line, from, position); });
    // Keyed by position and not by entry number, because numbers shift when children are added,
    // moved or removed.
    if (s == Status::Ok && !texts.empty() && !position.empty()) storedTexts_[std::string(position)] = std::move(texts);
    return s;
}

// The span looks into storedTexts_, so it must not be used after clear() or after an add that
// replaces the texts of the same position.
std::span<const zeb::StoredText> WorkList::storedTexts(std::size_t n) const {
    if (n <= headings_ || storedTexts_.empty()) return {};
    const auto found = storedTexts_.find(position(n));
    return found == storedTexts_.end() ? std::span<const zeb::StoredText>{} : found->second;
}

Status WorkList::putBack(std::string_view line, const zeb::RecordBuffers& from) {
    // Catches both a current entry of 0 and a heading, as neither number exceeds headings_.
    if (current() <= headings_) return zeb::setStatus(Status::InvalidRequest, {}, "no child entry is current");
    // The edited child keeps its position, by which storedTexts() still finds its texts.
    const std::string kept = position(current());
    compose(scratch_.data(), Kind::Child, line, from, kept);
    return list_.putBack(scratch_);
}

Status WorkList::removeCurrent() {
    if (current() <= headings_) return zeb::setStatus(Status::InvalidRequest, {}, "no child entry is current");
    return list_.deleteCurrent();
}

Status WorkList::read(std::size_t n, const zeb::RecordBuffers& to) {
    if (n <= headings_) return zeb::setStatus(Status::NoRecord);
    if (const Status s = list_.get(n, scratch_); s != Status::Ok) return s;
    std::memcpy(to.record.data(), scratch_.data() + recordAt(), layout_.recordSize);
    std::memcpy(to.memo.data(), scratch_.data() + memoAt(), layout_.memo.size);
    return Status::Ok;
}

std::string WorkList::position(std::size_t n) const {
    const std::span<const std::byte> e = list_.view(n);
    if (e.empty()) return {};
    // With the trailing blanks cut, a blank field reads as "", the position of a child not yet
    // written.
    std::string_view text = zeb::stringOf(e.data() + positionAt(), kPositionSize);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
}

void WorkList::clearMarks() {
    for (std::size_t n = firstChild(); n <= entries(); ++n)
        if (unchanged(n)) list_.overwrite(n, markAt(), std::array{std::byte{0}});
}

// Only the kind and the record are filled in, as compareEntries looks at nothing else. The result
// is a view of probe_, overwritten by the next call.
std::span<const std::byte> WorkList::childProbe(const zeb::RecordBuffers& probe) {
    probe_[0] = std::byte{static_cast<unsigned char>(Kind::Child)};
    std::memcpy(probe_.data() + recordAt(), probe.record.data(), layout_.recordSize);
    return probe_;
}

std::size_t WorkList::findByKey(const zeb::RecordBuffers& probe) {
    if (list_.getByKey(childProbe(probe), scratch_) != Status::Ok) return 0;
    return current();
}

// The display line, mark and position are left out, so a child whose line alone differs still
// counts as equal.
bool WorkList::equalsRecordAndMemo(std::span<const std::byte> entry, const zeb::RecordBuffers& other) const {
    return zeb::sameBytes(entry.subspan(recordAt(), layout_.recordSize), other.record) &&
           zeb::sameBytes(entry.subspan(memoAt(), layout_.memo.size), other.memo);
}

std::size_t WorkList::findUnmarkedEqual(const zeb::RecordBuffers& probe) {
    const std::span<const std::byte> key = childProbe(probe);
    // Children with equal keys stand together, the first of them found by the key. The file's
    // records come in key order, so the next one is most often the child after the last match.
    for (std::size_t n = list_.firstWithKey(key, afterLastMatch_); n != 0 && n <= entries(); ++n) {
        const std::span<const std::byte> e = list_.view(n);
        // The first different key ends the run of equal ones, so no later child can match.
        if (compareEntries(e.data(), key.data()) != 0) break;
        // Of two identical children 3 and 4, the first call returns 3; once that is marked, the
        // next returns 4. The caller must therefore mark each match before searching again.
        if (e[markAt()] == std::byte{0} && equalsRecordAndMemo(e, probe)) {
            afterLastMatch_ = n + 1;
            return n;
        }
    }
    return 0;
}

Status WorkList::markUnchanged(std::size_t n) {
    if (n < firstChild() || n > entries()) return zeb::setStatus(Status::NoRecord);
    return list_.overwrite(n, markAt(), std::array{std::byte{1}});
}

bool WorkList::unchanged(std::size_t n) const {
    const std::span<const std::byte> e = list_.view(n);
    return !e.empty() && e[markAt()] == std::byte{1};
}

std::string WorkList::line(int n) {
    // Tested before the cast, which would turn a negative number into a huge entry number.
    if (n < 1) return {};
    const std::span<const std::byte> e = list_.view(static_cast<std::size_t>(n));
    if (e.empty()) return {};
    return std::string(zeb::stringOf(e.data() + lineAt(), lineSize_));
}

// Children of one parent share every key field but the last, so the list locates by that one:
// the first child whose field begins with `prefix`, else the first whose field is not below
// it, else the last child (ASCII letters compared in any case).
int WorkList::locate(std::string_view prefix, int first) {
    const std::span<const int> fields = layout_.keys[static_cast<std::size_t>(key_)].fields;
    if (fields.empty() || prefix.empty() || !hasChildren()) return 0;
    const zeb::FieldDecl& f = layout_.fields[static_cast<std::size_t>(fields.back())];
    // Only text can be matched by prefix; a last field of another type is left to the base class.
    if (f.type != zeb::FieldType::String) return ListSource::locate(prefix, first);
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    std::size_t notBelow = 0;
    for (std::size_t n = std::max(firstChild(), static_cast<std::size_t>(std::max(first, 1))); n <= entries(); ++n) {
        const std::string_view name = zeb::stringOf(list_.view(n).data() + recordAt() + f.offset, f.size);
        const std::string_view head = name.substr(0, std::min(name.size(), prefix.size()));
        const bool notLess = !std::lexicographical_compare(head.begin(), head.end(), prefix.begin(), prefix.end(),
                                                           [&](char a, char b) { return lower(a) < lower(b); });
        // A name shorter than the prefix cannot match. Among Adams, Baker and Brown, "br" finds
        // Brown here, while "bb" matches none and falls back to Brown, the first not below it.
        if (head.size() == prefix.size() &&
            std::equal(head.begin(), head.end(), prefix.begin(), [&](char a, char b) { return lower(a) == lower(b); }))
            return static_cast<int>(n);
        // Only the first such child is noted, and the search goes on, because a real prefix match
        // further down takes precedence.
        if (notBelow == 0 && notLess) notBelow = n;
    }
    return static_cast<int>(notBelow != 0 ? notBelow : entries());
}
