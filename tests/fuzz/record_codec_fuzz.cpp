// The record codec reading values another tool wrote: any SQLite value (integer, real, text,
// blob or NULL) into every kind of field. A status, never a crash, and never a byte written
// outside the field; a text read as exact is written back as the very text stored.
//
// Input: one byte choosing the value's type and the field, then the value's bytes.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/cp437.h"
#include "runtime/core/decimal.h"
#include "runtime/records/sqlite_codec.h"

namespace {

struct Db {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    Db() {
        sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_prepare_v2(db, "SELECT ?1", -1, &select, nullptr);
    }
};

constexpr std::size_t kGuard = 16;  // bytes watched on either side of the field

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Db db;
    if (size < 1 || db.select == nullptr) return 0;
    const std::uint8_t choice = data[0];
    const std::uint8_t* value = data + 1;
    const std::size_t length = size - 1;
    sqlite3_stmt* st = db.select;
    sqlite3_reset(st);
    switch (choice % 5) {
        case 0: {
            std::int64_t v = 0;
            std::memcpy(&v, value, std::min(length, sizeof v));
            sqlite3_bind_int64(st, 1, v);
            break;
        }
        case 1: {
            double v = 0;
            std::memcpy(&v, value, std::min(length, sizeof v));
            sqlite3_bind_double(st, 1, v);
            break;
        }
        case 2: sqlite3_bind_text(st, 1, reinterpret_cast<const char*>(value), static_cast<int>(length), SQLITE_TRANSIENT); break;
        case 3: sqlite3_bind_blob(st, 1, value, static_cast<int>(length), SQLITE_TRANSIENT); break;
        default: sqlite3_bind_null(st, 1); break;
    }
    if (sqlite3_step(st) != SQLITE_ROW) return 0;

    const zeb::FieldType types[] = {zeb::FieldType::Real, zeb::FieldType::LongDate, zeb::FieldType::Byte,
                                    zeb::FieldType::String, zeb::FieldType::Decimal};
    const zeb::FieldType type = types[(choice / 5) % 5];
    const std::size_t sizes[] = {8, 4, 1, 1 + (choice / 25) % 10u * 7u, 1 + (choice / 25) % 9u};
    const std::size_t fieldSize = sizes[(choice / 5) % 5];
    const zeb::FieldDecl field{"F", type, kGuard, fieldSize};
    std::vector<std::byte> record(kGuard + fieldSize + kGuard, std::byte{0xA5});
    std::string why;
    bool exact = true;
    const zeb::Status s = zeb::sqlite_codec::readField(st, 0, field, record.data(), why, exact);
    // A value read as sound leaves a sound packed decimal.
    if (s == zeb::Status::Ok && type == zeb::FieldType::Decimal &&
        !zeb::loadDecimalHundredths(record.data() + kGuard, fieldSize))
        std::abort();
    if (s == zeb::Status::Ok && type == zeb::FieldType::String && exact) {
        std::string_view held{reinterpret_cast<const char*>(record.data() + kGuard), fieldSize};
        while (!held.empty() && held.back() == ' ') held.remove_suffix(1);
        if (zeb::cp437::toUtf8(held) != zeb::sqlite_codec::storedText(st, 0)) std::abort();
    }
    for (std::size_t i = 0; i < kGuard; ++i)
        if (record[i] != std::byte{0xA5} || record[kGuard + fieldSize + i] != std::byte{0xA5}) std::abort();
    sqlite3_reset(st);
    return 0;
}
