// Reading in key order returns every record exactly once, in order, whatever another tool
// stored in the key: text beyond code page 437 (which the buffers hold only as a look-alike),
// keys that read alike but are stored apart, texts longer than the field, trailing blanks and
// blanks, and on SQLite values of another type than the column's. Random files, positions,
// directions and read-ahead sizes are compared with a sorted model of the stored keys; a
// sequence kept within the key's first fields (a parent's children) with the model's records
// of those values.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "runtime/core/cp437.h"
#include "runtime/core/field.h"
#include "runtime/text/strings.h"
#include "support/station.h"
#include "support/temp_dir.h"
#include "support/test_storage.h"

namespace zeb::test {
namespace {

// A stored key value as the database orders it: numbers before texts before blobs (SQLite's
// order of types; the server stores only what its column's type allows).
struct Part {
    int rank = 0;  // 0 number, 1 text, 2 blob
    double number = 0;
    std::string bytes;
    auto operator<=>(const Part&) const = default;
    // The value as an SQL literal.
    std::string literal() const {
        if (rank == 0) return numberText(number);
        std::string hex;
        if (rank == 2) {
            static const char* digits = "0123456789ABCDEF";
            for (const unsigned char c : bytes) hex += {digits[c >> 4], digits[c & 15]};
            return "X'" + hex + "'";
        }
        return "'" + bytes + "'";
    }
    static std::string numberText(double n) {
        std::string s = std::to_string(n);
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
        return s;
    }
};
Part number(double n) { return {0, n, {}}; }
Part text(std::string t) { return {1, 0, std::move(t)}; }
Part blob(std::string b) { return {2, 0, std::move(b)}; }

struct ModelRecord {
    std::vector<Part> key;
    std::int64_t id = 0;
};

// Texts another tool may store in a key: plain, code page 437, beyond it (read as look-alikes),
// alike once converted, apart only beyond code page 437, blank, with trailing blanks, too long.
const std::vector<std::string> kTexts = {
    "A",
    "AOst",
    "A\xC3\x98st",                       // AØst
    "Caf\xC3\xA9-Ost",                   // Café-Ost
    "Caf\xC3\xA9\xE2\x80\x93\xC3\x98st",  // Café–Øst
    "x\xE2\x82\xAC",                     // x€
    "x\xE2\x84\xA2",                     // x™
    "x\xE6\x97\xA5\xE6\x9C\xAC",         // x日本
    "\xC3\x86" "ble",                    // Æble
    "",
    " ",
    "a",
    "a ",
    "a  ",
    "~",
    std::string(45, 'L'),
    std::string(45, 'L') + "M",
};

struct Table {
    const char* file;
    const RecordLayout& layout;
    int key;
    bool unique;
    std::vector<const char*> columns;  // of the key, in its order
};

// The model's order of the stored keys (record id after the key for a key that is not unique).
bool before(const ModelRecord& a, const ModelRecord& b, bool unique) {
    if (a.key != b.key) return a.key < b.key;
    return !unique && a.id < b.id;
}

class KeyOrderModel : public ::testing::Test {
public:
    // A file of `table` with `count` records of random keys, stored by another tool.
    std::vector<ModelRecord> fill(const Table& table, int count, std::mt19937& rng) {
        RawSql raw(dir.path(), table.file);
        EXPECT_TRUE(raw.exec(std::string("DELETE FROM ") + table.file));
        std::vector<ModelRecord> records;
        std::set<std::vector<Part>> used;
        for (int n = 0; n < count; ++n) {
            ModelRecord r;
            for (std::size_t c = 0; c < table.columns.size(); ++c) r.key.push_back(randomPart(table, c, rng));
            if (table.unique && !used.insert(r.key).second) continue;
            std::string columns, values;
            for (std::size_t c = 0; c < table.columns.size(); ++c) {
                columns += (c ? ", " : "") + std::string(table.columns[c]);
                values += (c ? ", " : "") + r.key[c].literal();
            }
            EXPECT_TRUE(raw.exec("INSERT INTO " + std::string(table.file) + " (" + columns + ") VALUES (" + values + ")"));
            r.id = raw.lastRecordId(table.file);
            records.push_back(r);
        }
        std::sort(records.begin(), records.end(),
                  [&](const ModelRecord& a, const ModelRecord& b) { return before(a, b, table.unique); });
        return records;
    }

    Part randomPart(const Table& table, std::size_t column, std::mt19937& rng) {
        const FieldDecl& f = table.layout.fields[static_cast<std::size_t>(table.layout.keys[table.key].fields[column])];
        if (f.type == FieldType::Real) {
            // Another type in the column: SQLite keeps it as it is given.
            if (!onPostgres() && rng() % 8 == 0) return text("n/a");
            static const double numbers[] = {1, 2, -1.5};
            return number(numbers[rng() % 3]);
        }
        if (!onPostgres() && rng() % 10 == 0) return blob(kTexts[rng() % kTexts.size()]);
        return text(kTexts[rng() % kTexts.size()]);
    }

    TempDir dir;
};

// Where the model stands: before the first record or after the last (a fresh sequence), or on
// the record with that index.
struct ModelCursor {
    enum { Start, At } where = Start;
    std::size_t index = 0;
};

TEST_F(KeyOrderModel, EveryRecordComesOnceInOrderFromAnyPositionInEitherDirection) {
    const std::vector<Table> tables = {
        {"STRUCTURE", StructureLayout, STR_STRUCTURE_KEY, true, {"PROJECT_NO", "STRUCTURE"}},
        {"LIBRARY", LibraryLayout, LIB_LIB_KEY, false, {"FIELD_TYPE_DEF"}},
        {"LIBRARY", LibraryLayout, LIB_LOOKUP_KEY, false, {"DATATYPE"}},
    };
    {
        TestDriver maker{dir.path()};
        StructureBuffer s{};
        LibraryBuffer l{};
        ASSERT_EQ(Status::Ok, maker.bind(StructureLayout, buffersOf(s))->create());
        ASSERT_EQ(Status::Ok, maker.bind(LibraryLayout, buffersOf(l))->create());
    }
    for (unsigned seed = 1; seed <= 36; ++seed) {
        std::mt19937 rng(seed);
        const Table& table = tables[seed % tables.size()];
        const int count = seed % 9 == 0 ? static_cast<int>(rng() % 2) : static_cast<int>(rng() % 30);
        const std::vector<ModelRecord> model = fill(table, count, rng);
        const ReadAhead readAhead{1 + rng() % 4, 1 + rng() % 4, 1 + rng() % 8};
        SCOPED_TRACE(::testing::Message() << "seed " << seed << ", " << table.file << " key " << table.key << ", "
                                          << model.size() << " records, read ahead " << readAhead.first << "/"
                                          << readAhead.growth << "/" << readAhead.most);
        std::chrono::steady_clock::time_point now{};
        TestDriver driver{dir.path(), {.clock = [&now] { return now; }, .readAhead = readAhead}};
        std::vector<std::byte> record(table.layout.recordSize), memo(table.layout.memo.size);
        const std::unique_ptr<RecordFile> file = driver.bind(table.layout, {record, memo});
        ASSERT_EQ(Status::Ok, file->open(OpenMode::Shared)) << errorText();

        // A whole pass each way: every record exactly once.
        for (const bool forward : {true, false}) {
            ASSERT_EQ(Status::Ok, file->set(table.key));
            std::vector<std::int64_t> ids;
            Status s;
            while ((s = forward ? file->next() : file->previous()) == Status::Ok && ids.size() <= model.size())
                ids.push_back(std::stoll(file->position()));
            std::vector<std::int64_t> expected;
            for (const ModelRecord& r : model) expected.push_back(r.id);
            if (!forward) std::reverse(expected.begin(), expected.end());
            ASSERT_EQ(expected, ids) << (forward ? "forwards" : "backwards");
            ASSERT_EQ(Status::NoRecord, s) << errorText();
        }

        // A bounded sequence keeps to no more fields than the key has.
        ASSERT_EQ(Status::InvalidRequest, file->setWithin(table.key, static_cast<int>(table.columns.size()) + 1));

        // Walks from random positions, turning and pausing on the way.
        for (int walk = 0; walk < 6; ++walk) {
            ModelCursor at;
            std::string how;
            // The records the walk can meet: all, or those within the bound of setWithin.
            std::vector<ModelRecord> walked = model;
            const int start = static_cast<int>(rng() % 4);
            if (start == 0 || model.empty()) {
                ASSERT_EQ(Status::Ok, file->set(table.key));
                how = "set";
            } else if (start == 1) {
                // The record of a position comes first, in either direction.
                const std::size_t i = rng() % model.size();
                ASSERT_EQ(Status::Ok, file->reset(table.key, std::to_string(model[i].id)));
                at = {ModelCursor::At, i};
                how = "reset to " + std::to_string(model[i].id);
            } else {
                // A key typed into the buffers: from the first record not below it; with
                // setWithin, among the records whose first key field equals the typed one.
                clearRecord(table.layout, record);
                const ModelRecord& like = model[rng() % model.size()];
                std::vector<Part> probe;
                for (std::size_t c = 0; c < table.columns.size(); ++c) {
                    const FieldRef f = fieldRef(table.layout, record, table.layout.keys[table.key].fields[c]);
                    if (f.type == FieldType::Real) {
                        const double n = like.key[c].rank == 0 ? like.key[c].number : 0;
                        storeReal(f.data, n);
                        probe.push_back(number(n));
                    } else {
                        const std::string typed = cp437::fromUtf8(kTexts[rng() % kTexts.size()]);
                        assignString(f.data, f.size, typed);
                        probe.push_back(text(cp437::toUtf8(clip(stringOf(f.data, f.size)))));
                    }
                }
                if (start == 3) {
                    const std::size_t within = 1 + rng() % table.columns.size();
                    ASSERT_EQ(Status::Ok, file->setWithin(table.key, static_cast<int>(within)));
                    how = "setWithin " + std::to_string(within);
                    std::erase_if(walked, [&](const ModelRecord& r) {
                        return !std::equal(probe.begin(), probe.begin() + static_cast<std::ptrdiff_t>(within), r.key.begin());
                    });
                } else {
                    ASSERT_EQ(Status::Ok, file->setAt(table.key));
                    how = "setAt";
                }
                // Forward: the first key not below the probe; backward: the last not above it.
                const auto first = std::find_if(walked.begin(), walked.end(), [&](const ModelRecord& r) { return r.key >= probe; });
                const auto last = std::find_if(walked.rbegin(), walked.rend(), [&](const ModelRecord& r) { return r.key <= probe; });
                const bool forward = rng() % 2 == 0;
                const Status s = forward ? file->next() : file->previous();
                const bool none = forward ? first == walked.end() : last == walked.rend();
                ASSERT_EQ(none ? Status::NoRecord : Status::Ok, s) << how << (forward ? " next" : " previous");
                if (none) continue;
                const std::size_t i = forward ? static_cast<std::size_t>(first - walked.begin())
                                              : walked.size() - 1 - static_cast<std::size_t>(last - walked.rbegin());
                ASSERT_EQ(std::to_string(walked[i].id), file->position()) << how;
                at = {ModelCursor::At, i};
            }
            bool resetPending = start == 1 && !model.empty();
            bool forward = rng() % 2 == 0;
            for (int step = 0; step < 40; ++step) {
                if (rng() % 6 == 0) forward = !forward;
                switch (rng() % 8) {
                    case 0: now += std::chrono::milliseconds(300); break;  // past the rows' freshness
                    case 1: file->records(); break;                         // drops the rows read ahead
                    default: break;
                }
                const Status s = forward ? file->next() : file->previous();
                std::optional<std::size_t> expected;
                if (resetPending) {
                    expected = at.index;
                    resetPending = false;
                } else if (at.where == ModelCursor::Start) {
                    if (!walked.empty()) expected = forward ? 0 : walked.size() - 1;
                } else if (forward ? at.index + 1 < walked.size() : at.index > 0) {
                    expected = forward ? at.index + 1 : at.index - 1;
                }
                const std::string trace = how + ", step " + std::to_string(step) + (forward ? " next" : " previous");
                if (!expected) {
                    ASSERT_EQ(Status::NoRecord, s) << trace << " read " << file->position();
                    continue;
                }
                ASSERT_EQ(Status::Ok, s) << trace << ": " << errorText();
                ASSERT_EQ(std::to_string(walked[*expected].id), file->position()) << trace;
                at = {ModelCursor::At, *expected};
            }
        }
    }
}

}  // namespace
}  // namespace zeb::test
