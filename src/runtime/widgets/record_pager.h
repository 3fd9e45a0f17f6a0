#pragma once
// One page of a record file in key order: the records a list shows, read a page at a time
// around a chosen record, never the whole file. Each row keeps a copy of its record and memo,
// so a list can put any row back into the file's buffers without reading; moving the page
// reads only the rows that come into view.
//
// Reads always start from a saved position (reset), so the file may be used for anything else
// between two calls. The calls leave the file's buffers as their last read left them; load()
// puts a row back.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/records/record_file.h"
#include "runtime/records/records_met.h"

namespace zeb {

struct PagedRecord {
    std::string position;
    std::vector<std::byte> record;
    std::vector<std::byte> memo;
    bool sameContent(const PagedRecord& other) const;
};

class RecordPager {
public:
    RecordPager(RecordFile& file, int key, int rows);

    // A page built around one record: the status of the reading (Ok; NoRecord when the file
    // holds nothing; or the read error, the page then being empty) and that record's row.
    struct Anchored {
        Status status;
        std::size_t row;
    };

    Anchored first();  // the first page; row 0
    Anchored last();   // the last page; its last row
    // Re-reads the page around the record on `row`, keeping it on that row where the records
    // above allow. When it has vanished its neighbour in key order takes its place; an empty
    // page reads the first page.
    Anchored refresh(std::size_t row);
    // The page around the record typed text points at, by the key: for a key with a string
    // field, the first record whose first string field begins with `prefix`, in any case of
    // the ASCII letters, among those sharing the fields before it with the record on
    // `fromRow`; when none does, the first record not below the text as typed. For a key that
    // leads with a number, the first record whose number is not below `prefix` read as a
    // number (InvalidRequest when it is not one). The last record when every key is below.
    // Only the page it lands on is read. Needs canLocate().
    Anchored locate(std::string_view prefix, std::size_t fromRow);
    // The page with the record at `position` on `row` (as near as the records above allow);
    // as refresh(row) when that record is not in the file.
    Anchored around(const std::string& position, std::size_t row);

    // Moves the page by up to `delta` records toward the end (negative: toward the start),
    // reading only the records that come into view; `moved` is how many rows left the top
    // (negative: how many came in at the top). A page shorter than `rows` grows before it
    // moves, so records added at its end since it was read come into view. When the record at
    // the page's edge has vanished the page stays as it was, with status RecordNotFound.
    struct Shifted {
        Status status;
        int moved;
    };
    Shifted shift(int delta);

    const std::vector<PagedRecord>& page() const { return page_; }
    bool empty() const { return page_.empty(); }
    // True when the key has a string field or leads with a number, so that locate() can
    // position on it.
    bool canLocate() const;

    // Copies a row's record and memo into the file's buffers.
    void load(std::size_t row) const;

    // Reads the record on `row` again, so that it is the file's current record (the one that
    // put, remove and hold act on) and the row's copy is as it stands now; `changed` tells
    // whether the copy differed. RecordNotFound when the record has vanished.
    struct Current {
        Status status;
        bool changed;
    };
    Current makeCurrent(std::size_t row);

private:
    enum class Direction { Forward, Backward };
    // `met`: the records the page holds already; a record read again stops the reading.
    Status readFrom(const std::string& anchor, Direction d, std::size_t count, std::vector<PagedRecord>& out,
                    RecordsMet& met);
    Anchored fillAround(PagedRecord anchor, std::size_t row);
    Anchored emptyPage(Status s);
    Anchored placed(PagedRecord record, std::size_t row);
    std::optional<std::size_t> locateField() const;
    std::optional<PagedRecord> seek(Status& s);
    PagedRecord snapshot() const;

    RecordFile& file_;
    int key_;
    std::size_t rows_;
    std::vector<PagedRecord> page_;
};

}  // namespace zeb
