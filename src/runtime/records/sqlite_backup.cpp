#include "runtime/records/sqlite_backup.h"

#include <unistd.h>

#include <cstring>
#include <system_error>

#include "runtime/records/regular_files.h"
#include "runtime/records/scratch_files.h"
#include "runtime/records/sqlite_handle.h"

namespace zeb {
namespace {

namespace fs = std::filesystem;

// A source file with a read transaction open on it, so that every copy is of one moment.
struct PinnedSource {
    std::string name;
    SqliteDb db;
};

BackupOutcome failed(Status status, std::string detail) {
    BackupOutcome out;
    out.status = status;
    out.detail = std::move(detail);
    return out;
}

std::string sqliteError(sqlite3* db, const std::string& what) { return what + ": " + sqlite3_errmsg(db); }

// Opens `path` read-only and starts a read transaction on it.
Status pin(const fs::path& path, SqliteDb& db, std::string& detail) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr);
    db.reset(raw);
    if (rc == SQLITE_OK) sqlite3_busy_timeout(raw, 5000);
    if (rc == SQLITE_OK) rc = execute(raw, "BEGIN; SELECT count(*) FROM sqlite_schema");
    if (rc != SQLITE_OK) {
        const std::string refused = regular_files::takeRefusal();
        detail = refused.empty() ? sqliteError(raw, "cannot read " + path.string())
                                 : "cannot read " + path.string() + ": " + refused + ", not a data file";
        return statusForSqlite(rc);
    }
    return Status::Ok;
}

// Copies the pinned source into `target` through a scratch file renamed into place at the end.
Status copyInto(sqlite3* source, const fs::path& target, int serial, std::string& detail) {
    const fs::path scratch = target.parent_path() / scratchDatabaseName(target.stem().string(), ::getpid(), serial);
    // Made exclusively and never through a link, so that nothing put under its name is written.
    regular_files::ExclusiveFile made;
    if (!made.create(scratch)) {
        detail = "cannot write " + scratch.string() + ": " + std::strerror(errno);
        return Status::AccessDenied;
    }
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(scratch.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    SqliteDb copy(raw);
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(raw, "main", source, "main");
        if (!backup) {
            rc = sqlite3_errcode(raw);
        } else {
            rc = sqlite3_backup_step(backup, -1);
            const int finished = sqlite3_backup_finish(backup);
            rc = rc == SQLITE_DONE ? finished : rc;
        }
    }
    // The copy keeps the source's log mode; a station turns it on again when it opens the file.
    if (rc == SQLITE_OK) rc = execute(raw, "PRAGMA journal_mode=DELETE");
    if (rc != SQLITE_OK) detail = sqliteError(raw, "cannot write " + scratch.string());
    copy.reset();
    if (rc == SQLITE_OK && !made.stillThere()) {
        rc = SQLITE_CANTOPEN;
        detail = "another file was put in place of " + scratch.string() + " while it was written";
    }
    std::error_code ec;
    if (rc == SQLITE_OK) fs::rename(scratch, target, ec);
    if (rc != SQLITE_OK || ec) {
        if (ec) detail = "cannot move the copy to " + target.string() + ": " + ec.message();
        removeScratchDatabase(scratch);
        return rc != SQLITE_OK ? statusForSqlite(rc) : Status::IoError;
    }
    return Status::Ok;
}

}  // namespace

BackupOutcome backupDatabases(const fs::path& fromDirectory, const std::vector<std::string>& names, const fs::path& to) {
    regular_files::guardSqliteOpens();
    std::error_code ec;
    // The links in the data directory's own path are the user's; its files are read only as
    // regular files of it.
    fs::path from = fs::canonical(fromDirectory, ec);
    if (ec) from = fromDirectory;
    fs::create_directories(to, ec);
    if (ec) return failed(Status::PathNotFound, "cannot make the directory " + to.string() + ": " + ec.message());
    for (const std::string& name : names)
        if (fs::exists(to / (name + ".db"), ec))
            return failed(Status::AccessDenied, (to / (name + ".db")).string() + " already exists; back up into a new directory");

    BackupOutcome out;
    std::vector<PinnedSource> sources;
    for (const std::string& name : names) {
        const fs::path path = from / (name + ".db");
        if (!fs::exists(path, ec)) {
            out.missing.push_back(name + ".db");
            continue;
        }
        PinnedSource s{name, nullptr};
        if (const Status st = pin(path, s.db, out.detail); st != Status::Ok) return failed(st, out.detail);
        sources.push_back(std::move(s));
    }
    int serial = 0;
    for (const PinnedSource& s : sources) {
        const fs::path target = to / (s.name + ".db");
        if (const Status st = copyInto(s.db.get(), target, ++serial, out.detail); st != Status::Ok) {
            // All or nothing: the copies made so far go again.
            for (const std::string& done : out.copied) fs::remove(to / done, ec);
            return failed(st, out.detail);
        }
        out.copied.push_back(s.name + ".db");
    }
    return out;
}

}  // namespace zeb
