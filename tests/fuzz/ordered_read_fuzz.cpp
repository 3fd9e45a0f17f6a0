// Reading in key order over keys another tool stored: any SQLite value (integer, real, text of
// any bytes, blob, NULL) in the key columns of a file, read through the record codec with any
// read-ahead sizes. Each pass, forwards and backwards, returns every record that the database
// orders by the key exactly once, in its order; never a record twice, never an endless pass.
//
// Input: one byte of read-ahead sizes, then records: a byte choosing the value's type and the
// key it goes to, a byte of length, and the value's bytes.
#include <sqlite3.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/records/sqlite_record_file.h"

namespace {

using zeb::FieldType;

constexpr zeb::FieldDecl kFields[] = {{"NAME", FieldType::String, 0, 6}, {"SIZE", FieldType::Real, 6, 8}};
constexpr int kNameKey[] = {0};
constexpr int kSizeNameKey[] = {1, 0};
constexpr zeb::KeyDecl kKeys[] = {{"NAME_KEY", kNameKey, false}, {"SIZE_KEY", kSizeNameKey, false}};
constexpr zeb::RecordLayout kLayout{"FUZZ", "FUZ", 14, kFields, kKeys, {"NOTE", 8}};

struct Fixture {
    std::filesystem::path dir;
    sqlite3* raw = nullptr;
    std::vector<std::byte> record = std::vector<std::byte>(kLayout.recordSize);
    std::vector<std::byte> memo = std::vector<std::byte>(kLayout.memo.size);
    Fixture() {
        char name[] = "/tmp/zebdict-fuzz-XXXXXX";
        if (!mkdtemp(name)) std::abort();
        dir = name;
        zeb::SqliteRecordFile maker(dir, kLayout, {record, memo});
        if (maker.create() != zeb::Status::Ok) std::abort();
        if (sqlite3_open_v2((dir / "FUZZ.db").c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) std::abort();
    }
    ~Fixture() {
        sqlite3_close(raw);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// Binds a value of the input's choosing; the bytes it took.
std::size_t bindValue(sqlite3_stmt* st, int param, std::uint8_t type, const std::uint8_t* p, std::size_t n) {
    switch (type % 5) {
        case 0: {
            std::int64_t v = 0;
            std::memcpy(&v, p, std::min(n, sizeof v));
            sqlite3_bind_int64(st, param, v);
            return std::min(n, sizeof v);
        }
        case 1: {
            double v = 0;
            std::memcpy(&v, p, std::min(n, sizeof v));
            sqlite3_bind_double(st, param, v);
            return std::min(n, sizeof v);
        }
        case 2: sqlite3_bind_text(st, param, reinterpret_cast<const char*>(p), static_cast<int>(n), SQLITE_TRANSIENT); return n;
        case 3: sqlite3_bind_blob(st, param, p, static_cast<int>(n), SQLITE_TRANSIENT); return n;
        default: sqlite3_bind_null(st, param); return 0;
    }
}

// The record ids in the database's own order of `key`.
std::vector<std::int64_t> orderedIds(sqlite3* db, int key) {
    const char* sql = key == 0 ? "SELECT RECORD_ID FROM FUZZ ORDER BY NAME, RECORD_ID"
                               : "SELECT RECORD_ID FROM FUZZ ORDER BY SIZE, NAME, RECORD_ID";
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    std::vector<std::int64_t> ids;
    while (sqlite3_step(st) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    return ids;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture fixture;
    if (size < 1) return 0;
    sqlite3* db = fixture.raw;
    sqlite3_exec(db, "BEGIN; DELETE FROM FUZZ", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO FUZZ (NAME, SIZE) VALUES (?1, ?2)", -1, &insert, nullptr);
    std::size_t at = 1;
    while (at + 2 <= size) {
        const std::uint8_t choice = data[at];
        const std::size_t length = std::min<std::size_t>(data[at + 1] % 16, size - at - 2);
        at += 2;
        // A name of the input's choosing and a size of a few values, or the other way round.
        const bool nameFromInput = choice < 128;
        at += bindValue(insert, nameFromInput ? 1 : 2, choice, data + at, length);
        if (nameFromInput) {
            sqlite3_bind_int64(insert, 2, choice % 3);
        } else {
            sqlite3_bind_text(insert, 1, (choice & 1) ? "a" : "\xC3\x98", -1, SQLITE_STATIC);
        }
        sqlite3_step(insert);
        sqlite3_reset(insert);
        sqlite3_clear_bindings(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);

    zeb::SqliteSettings settings;
    settings.readAhead = {1u + (data[0] & 3u), 1u + ((data[0] >> 2) & 3u), 1u + (data[0] >> 4)};
    zeb::SqliteRecordFile file(fixture.dir, kLayout, {fixture.record, fixture.memo}, settings);
    if (file.open(zeb::OpenMode::Shared) != zeb::Status::Ok) std::abort();
    for (int key = 0; key < 2; ++key) {
        const std::vector<std::int64_t> expected = orderedIds(db, key);
        for (const bool forward : {true, false}) {
            if (file.set(key) != zeb::Status::Ok) std::abort();
            std::vector<std::int64_t> ids;
            zeb::Status s;
            while ((s = forward ? file.next() : file.previous()) == zeb::Status::Ok) {
                ids.push_back(std::stoll(file.position()));
                if (ids.size() > expected.size()) std::abort();  // a record read twice
            }
            if (s != zeb::Status::NoRecord) std::abort();
            if (!forward) std::reverse(ids.begin(), ids.end());
            if (ids != expected) std::abort();
        }
    }
    return 0;
}
