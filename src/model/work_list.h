#pragma once
// The work list of a parent/child form: the children of one parent record, copied into memory
// in key order, edited there, and written back only at Commit (work_list_commit.h).
//
// Each entry holds, in this order: the display line the list shows, the saved record (the
// child as edited, the child file's record layout), the unchanged mark a commit sets, the
// record's saved position in the child file, and the memo copy. The first entries are fixed
// heading lines; they carry an empty record and always sort before every child, whatever the
// children's keys. Children are ordered by the child file's unique key, compared field by field
// as the layout declares them (numbers by value, not by their bytes).
//
// The list is also the list control's source: line n is entry n's display line; typed text
// locates a child by its key's last field (the name), in memory.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/core/status.h"
#include "runtime/lists/memory_list.h"
#include "runtime/lists/list_source.h"
#include "runtime/records/layout.h"
#include "runtime/records/record_file.h"

class WorkList : public zeb::ListSource {
public:
    static constexpr std::size_t kPositionSize = 256;

    // `maxBytes` caps the memory the entries may take, so that running out can be shown on
    // purpose; MemoryList::kUnlimited leaves the limit to the machine.
    WorkList(const zeb::RecordLayout& layout, int key, std::size_t lineSize,
             std::size_t maxBytes = zeb::MemoryList::kUnlimited);
    WorkList(const WorkList&) = delete;
    WorkList& operator=(const WorkList&) = delete;

    // Removes every entry, headings included.
    zeb::Status clear();
    // A fixed heading line; headings are added before any child.
    zeb::Status addHeading(std::string_view line);

    // The memory one entry takes, for choosing a memory cap.
    std::size_t entryBytes() const { return entrySize(); }
    std::size_t entries() const { return list_.count(); }
    std::size_t headings() const { return headings_; }
    bool hasChildren() const { return entries() > headings_; }
    std::size_t firstChild() const { return headings_ + 1; }
    // The entry most recently read, added or written back; 0 after a removal or when none.
    std::size_t current() const { return list_.current(); }

    // A new child from the record and memo in `from`, in key order; it becomes current.
    // `position` is the record's place in the child file ("" for a child not yet written), and
    // `texts` what the file keeps of its texts as another tool stored them (storedTextsOf).
    zeb::Status add(std::string_view line, const zeb::RecordBuffers& from, std::string_view position,
                    std::vector<zeb::StoredText> texts = {});
    // Writes `from` over the current child, which moves to its place in key order.
    zeb::Status putBack(std::string_view line, const zeb::RecordBuffers& from);
    zeb::Status removeCurrent();
    // Copies child `n`'s saved record and memo copy into `to` and makes it current.
    zeb::Status read(std::size_t n, const zeb::RecordBuffers& to);
    std::string position(std::size_t n) const;
    // The texts child `n` was read with as another tool stored them: a commit writes each as
    // stored while its field still holds it as read, so that an edit elsewhere in the record
    // does not turn them into the buffers' look-alikes. None for a child added here.
    std::span<const zeb::StoredText> storedTexts(std::size_t n) const;

    // ---- for the commit
    void clearMarks();
    // The child whose key equals that of the record in `probe`, made current; 0 when none.
    std::size_t findByKey(const zeb::RecordBuffers& probe);
    // The first child not yet marked unchanged whose key, saved record and memo copy equal
    // `probe` byte for byte; 0 when none. Skipping marked children matters when two children
    // share a key (two file records that read alike, or a name typed twice): each file record
    // is matched with a child of its own. Nothing is copied and the current child stays.
    std::size_t findUnmarkedEqual(const zeb::RecordBuffers& probe);
    // Sets child `n`'s unchanged mark.
    zeb::Status markUnchanged(std::size_t n);
    bool unchanged(std::size_t n) const;

    // ---- ListSource
    int count() override { return static_cast<int>(entries()); }
    std::string line(int n) override;
    int locate(std::string_view prefix, int first) override;

private:
    enum class Kind : unsigned char { Heading = 0, Child = 1 };
    // Offsets inside an entry; the kind byte leads, so headings sort first.
    std::size_t lineAt() const { return 1; }
    std::size_t recordAt() const { return lineAt() + lineSize_; }
    std::size_t markAt() const { return recordAt() + layout_.recordSize; }
    std::size_t positionAt() const { return markAt() + 1; }
    std::size_t memoAt() const { return positionAt() + kPositionSize; }
    std::size_t entrySize() const { return memoAt() + layout_.memo.size; }

    // Fills the scratch entry from a line, record buffers and position.
    // Writes an entry of `kind` into `e` (entrySize bytes).
    void compose(std::byte* e, Kind kind, std::string_view line, const zeb::RecordBuffers& from,
                 std::string_view position) const;
    zeb::ListKey orderOfChildren() const;

    const zeb::RecordLayout& layout_;
    int key_;
    std::size_t lineSize_;
    std::size_t headings_ = 0;
    zeb::MemoryList list_;
    int compareEntries(const std::byte* a, const std::byte* b) const;
    // An entry for key lookups holding the record of `probe` as a child's.
    std::span<const std::byte> childProbe(const zeb::RecordBuffers& probe);
    bool equalsRecordAndMemo(std::span<const std::byte> entry, const zeb::RecordBuffers& other) const;

    // The stored texts of the children read from the file, by position: only records that do
    // not read exactly have any, so the entries themselves stay of one size.
    std::unordered_map<std::string, std::vector<zeb::StoredText>> storedTexts_;
    std::vector<std::byte> scratch_;  // one entry: the work-list buffer
    std::vector<std::byte> probe_;    // one entry: the key looked for
    std::size_t afterLastMatch_ = 0;  // where findUnmarkedEqual looks first
};
