/*
 * Turns SQLite result codes into runtime statuses, trying the two extended uniqueness codes first
 * and then the primary code in the low byte.
 */
#include "runtime/records/sqlite_handle.h"

namespace zeb {

Status statusForSqlite(int rc) {
    // Must come before the mask: SQLITE_CONSTRAINT_UNIQUE is 2067, and 2067 & 0xFF is 19, plain
    // SQLITE_CONSTRAINT, which the switch reports as InvalidRequest instead of DuplicateKey.
    if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) return Status::DuplicateKey;
    switch (rc & 0xFF) {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE: return Status::Ok;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return Status::Busy;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT: return Status::NotADatabase;
        case SQLITE_NOMEM: return Status::NoMemory;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
        case SQLITE_CANTOPEN: return Status::AccessDenied;
        case SQLITE_NOTFOUND: return Status::FileNotFound;
        case SQLITE_SCHEMA:
        case SQLITE_MISMATCH: return Status::LayoutInvalid;
        case SQLITE_MISUSE:
        case SQLITE_RANGE:
        case SQLITE_CONSTRAINT: return Status::InvalidRequest;
        default: return Status::IoError;
    }
}

}  // namespace zeb
