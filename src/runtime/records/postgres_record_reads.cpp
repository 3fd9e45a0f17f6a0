#include "runtime/records/postgres_record_file.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <span>

#include "runtime/records/keyed_sql.h"
#include "runtime/records/postgres_codec.h"
#include "runtime/records/postgres_schema.h"
#include "runtime/records/sql_names.h"

// Statements, sequences and reads of a PostgreSQL record file.

namespace zeb {
namespace {

constexpr std::size_t kFirstPage = 16;  // rows of the first page of a sequence
constexpr std::size_t kPageGrowth = 4;

const char* queryName(int query) {
    static const char* const names[] = {"first", "after", "from", "equal", "dup"};
    return names[query];
}

}  // namespace

// ---- statements -----------------------------------------------------------------------------

Status PostgresRecordFile::runStatement(const std::string& name, const std::function<std::string()>& sql,
                                        PgResult& result) {
    result = conn_.run(name, sql, params_);
    return succeeded(result.get()) ? Status::Ok : failResult(result.get());
}

std::string PostgresRecordFile::readSql(int key, Query query, Direction dir, std::size_t limit) const {
    // The limit is part of the statement: as a parameter the server would plan for any limit,
    // and for a large one a sort of the whole table can look cheaper than the index.
    return keyed_sql::select(layout_, key, query, dir == Forward, selectColumns_, table_,
                             {sql_names::Case::Lower, '$'}, limit);
}

Status PostgresRecordFile::bindKey(int key, const std::byte* record, std::string& why) {
    for (const int field : keyFields(key)) {
        std::string value;
        const Status s = postgres_codec::param(layout_.fields[static_cast<std::size_t>(field)], record, value, why);
        if (s != Status::Ok) return s;
        params_.add(std::move(value));
    }
    return Status::Ok;
}

Status PostgresRecordFile::bindRecord(bool asStored, std::string& why) {
    for (std::size_t i = 0; i < layout_.fields.size(); ++i) {
        std::string value;
        if (const KeptText* kept = asStored ? keptFor(static_cast<int>(i)) : nullptr) {
            value = kept->stored;
        } else if (const Status s = postgres_codec::param(layout_.fields[i], buffers_.record.data(), value, why);
                   s != Status::Ok) {
            return s;
        }
        params_.add(std::move(value));
    }
    std::string memo;
    if (const KeptText* kept = asStored ? keptFor(kMemoField) : nullptr) {
        memo = kept->stored;
    } else {
        postgres_codec::memoParam(buffers_.memo, memo);
    }
    params_.add(std::move(memo));
    return Status::Ok;
}

// ---- reading --------------------------------------------------------------------------------

void PostgresRecordFile::discardBatch() {
    // The anchor may still be a row of the page: it is kept before the page goes.
    if (anchorRow_ != kNoRow) {
        std::string why;
        if (decode(anchorRow_, anchor_.data(), {}, why) != Status::Ok) anchorId_ = 0;
        anchorRow_ = kNoRow;
    }
    page_.reset();
    pageCount_ = 0;
    pageNext_ = 0;
    pageLimit_ = 0;
}

// The rows of `r` become the page: the record id in column `firstColumn`, then the fields and
// the memo. They are decoded as they are delivered.
void PostgresRecordFile::fetch(PgResult r, int firstColumn) {
    page_ = std::move(r);
    pageFirstColumn_ = firstColumn;
    pageCount_ = static_cast<std::size_t>(PQntuples(page_.get()));
    pageNext_ = 0;
    pageTime_ = settings_.clock();
}

Status PostgresRecordFile::decode(std::size_t row, std::byte* record, std::span<std::byte> memo, std::string& why,
                                  const postgres_codec::InexactText& inexact) {
    return postgres_codec::readRecord(page_.get(), static_cast<int>(row), pageFirstColumn_ + 1, layout_, record, memo,
                                      why, inexact);
}

Status PostgresRecordFile::deliver(std::size_t row) {
    std::string why;
    kept_.clear();
    const auto keep = [this](int field, std::string_view stored, std::span<const std::byte> read) {
        kept_.push_back({field, std::string(stored), std::string(reinterpret_cast<const char*>(read.data()), read.size())});
    };
    if (const Status s = decode(row, buffers_.record.data(), buffers_.memo, why, keep); s != Status::Ok) {
        discardBatch();
        return fail(s, why);
    }
    const char* id = PQgetvalue(page_.get(), static_cast<int>(row), pageFirstColumn_);
    std::int64_t n = 0;
    if (std::from_chars(id, id + std::strlen(id), n).ec != std::errc{}) n = 0;
    anchorRow_ = row;  // decoded again only if the page goes while it is the anchor
    becomeCurrent(anchorId_ = n);
    cursor_ = Cursor::AfterRecord;
    positioned_ = false;
    return Status::Ok;
}

// A single row read: it is delivered, and the buffers just filled are its anchor.
Status PostgresRecordFile::deliverOnly() {
    if (const Status s = deliver(0); s != Status::Ok) return s;
    setAnchor(buffers_.record.data());
    discardBatch();
    return Status::Ok;
}

Status PostgresRecordFile::readById(std::int64_t id, bool& found) {
    params_.clear();
    params_.add(static_cast<long long>(id));
    PgResult r;
    if (const Status s = runStatement("byid", [&] {
            return "SELECT " + selectColumns_ + " FROM " + table_ + " WHERE " +
                   postgres_schema::name(sql_names::kRecordId) + " = $1";
        }, r);
        s != Status::Ok)
        return s;
    fetch(std::move(r), 0);
    found = pageCount_ == 1;
    if (found) return deliverOnly();
    discardBatch();
    return Status::Ok;
}

// After a read: the claim armed by hold() takes the record just read, waiting for another
// station to let go, and reads it again so that the buffers show it as it stands now. The
// claim and the fresh read are one statement when the record is free.
Status PostgresRecordFile::claimIfArmed(Status whenGone) {
    if (!armed_) return ok();
    armed_ = false;
    if (current_ == kUnsoundId) return refuseUnsound();
    const std::int64_t id = current_;
    bool claimed = held_ == id;
    bool found = false;
    if (!claimed) {
        params_.clear();
        params_.add(static_cast<long long>(lockKey_));
        params_.add(static_cast<long long>(id));
        PgResult r;
        if (const Status s = runStatement("holdbyid", [&] {
                return "SELECT pg_try_advisory_lock($1::int4, $2::int4), t.* FROM (SELECT 1) one LEFT JOIN (SELECT " +
                       selectColumns_ + " FROM " + table_ + " WHERE " + postgres_schema::name(sql_names::kRecordId) +
                       " = $2::bigint) t ON true";
            }, r);
            s != Status::Ok)
            return s;
        claimed = PQgetvalue(r.get(), 0, 0)[0] == 't';
        if (claimed && !PQgetisnull(r.get(), 0, 1)) {
            fetch(std::move(r), 1);
            if (const Status s = deliverOnly(); s != Status::Ok) return s;
            found = true;
        } else if (!claimed) {
            bool got = false;
            if (const Status s = lockWithin(lockSql("pg_try_advisory_lock", id),
                                            std::chrono::seconds{std::max(armSeconds_, 0)}, got);
                s != Status::Ok)
                return s;
            claimed = got;
        }
        if (claimed) {
            keepHold(id);
            if (const Status s = noteHeldVersion(id); s != Status::Ok) {
                endHold(id);
                return s;
            }
        }
    }
    if (!found)
        if (const Status s = readById(id, found); s != Status::Ok) return s;
    if (!found) {
        if (claimed) endHold(id);
        current_ = 0;
        return fail(whenGone, "the record was deleted by another station");
    }
    return claimed ? ok() : fail(Status::RecordHeld, "another station holds the record");
}

Status PostgresRecordFile::read(Direction dir) {
    if (const Status s = reconnectIfLost(); s != Status::Ok) return s;
    if (!open_) return fail(Status::FileNotOpen, "the file is not open");
    const bool continuing = pageLimit_ != 0 && pageDir_ == dir && !armed_ &&
                            settings_.clock() - pageTime_ < settings_.batchFreshness;
    if (continuing && pageNext_ < pageCount_) {
        const Status s = deliver(pageNext_++);
        return s == Status::Ok ? ok() : s;
    }
    // An exhausted page shorter than asked for reached the end of the file then; ask again
    // anyway, as another station may have added since.
    const std::size_t limit = armed_ ? 1
                              : continuing ? std::min(pageLimit_ * kPageGrowth, settings_.pageSize)
                                           : std::min(kFirstPage, settings_.pageSize);
    discardBatch();

    if (cursor_ == Cursor::AtRecordId) {
        bool found = false;
        if (armed_) {
            // The record of a position, claimed and read in one go.
            becomeCurrent(anchorId_);
            if (current_ != kUnsoundId) {
                const Status s = claimIfArmed(Status::NoRecord);
                if (s == Status::NoRecord) return fail(Status::NoRecord, "the record of that position no longer exists");
                return s;
            }
        }
        if (const Status s = readById(anchorId_, found); s != Status::Ok) return s;
        if (!found) {
            current_ = 0;
            return fail(Status::NoRecord, "the record of that position no longer exists");
        }
        return claimIfArmed(Status::NoRecord);
    }
    Query query = Query::First;
    if (cursor_ != Cursor::Start) query = cursor_ == Cursor::AtKey && uniqueKey(seqKey_) ? Query::From : Query::After;
    params_.clear();
    std::string why;
    if (cursor_ != Cursor::Start) {
        if (const Status s = bindKey(seqKey_, anchor_.data(), why); s != Status::Ok) return fail(s, why);
        if (!uniqueKey(seqKey_)) {
            // From a key value the sequence starts at its first record or, going back, at its last.
            const std::int64_t id = cursor_ == Cursor::AfterRecord ? anchorId_
                                    : dir == Forward             ? std::numeric_limits<std::int64_t>::min()
                                                                 : std::numeric_limits<std::int64_t>::max();
            params_.add(static_cast<long long>(id));
        }
    }
    const std::string name = std::string(queryName(static_cast<int>(query))) + std::to_string(seqKey_) +
                             (dir == Forward ? "f" : "b") + std::to_string(limit);
    PgResult r;
    if (const Status s = runStatement(name, [&] { return readSql(seqKey_, query, dir, limit); }, r); s != Status::Ok)
        return s;
    fetch(std::move(r), 0);
    if (pageCount_ == 0) {
        discardBatch();
        return fail(Status::NoRecord, "no further record");
    }
    pageDir_ = dir;
    pageLimit_ = limit;
    if (const Status s = deliver(pageNext_++); s != Status::Ok) return s;
    return claimIfArmed(Status::NoRecord);
}

Status PostgresRecordFile::next() { return read(Forward); }
Status PostgresRecordFile::previous() { return read(Backward); }

Status PostgresRecordFile::getByKey(int key) {
    discardBatch();
    if (const Status s = reconnectIfLost(); s != Status::Ok) return s;
    if (!open_) return fail(Status::FileNotOpen, "the file is not open");
    if (!validKey(key)) return fail(Status::InvalidRequest, "no such key");
    if (key < 0) return fail(Status::InvalidRequest, "a keyed read needs a key");
    params_.clear();
    std::string why;
    if (const Status s = bindKey(key, buffers_.record.data(), why); s != Status::Ok) return fail(s, why);
    PgResult r;
    if (const Status s = runStatement("equal" + std::to_string(key), [&] { return readSql(key, Query::Equal, Forward, 1); }, r);
        s != Status::Ok)
        return s;
    fetch(std::move(r), 0);
    if (pageCount_ == 0) {
        discardBatch();
        return fail(Status::RecordNotFound, "no record has that key");
    }
    if (const Status s = deliverOnly(); s != Status::Ok) return s;
    return claimIfArmed(Status::RecordNotFound);
}

Status PostgresRecordFile::getByRecordNumber(long number) {
    discardBatch();
    if (number == 0) return release();
    if (const Status s = reconnectIfLost(); s != Status::Ok) return s;
    if (!open_) return fail(Status::FileNotOpen, "the file is not open");
    if (number < 0) return fail(Status::InvalidRequest, "no such record number");
    bool found = false;
    if (const Status s = readById(number, found); s != Status::Ok) return s;
    if (!found) return fail(Status::RecordNotFound, "no record has that number");
    return claimIfArmed(Status::RecordNotFound);
}

long PostgresRecordFile::records() {
    discardBatch();
    if (reconnectIfLost() != Status::Ok) return 0;
    if (!open_) {
        fail(Status::FileNotOpen, "the file is not open");
        return 0;
    }
    params_.clear();
    PgResult r;
    if (runStatement("count", [&] { return "SELECT count(*) FROM " + table_; }, r) != Status::Ok) return 0;
    ok();
    return std::stol(PQgetvalue(r.get(), 0, 0));
}

bool PostgresRecordFile::duplicate(int key) {
    discardBatch();
    const auto refuse = [&](Status status, std::string_view why) {
        fail(status, why);
        return false;
    };
    if (reconnectIfLost() != Status::Ok) return false;
    if (!open_) return refuse(Status::FileNotOpen, "the file is not open");
    if (!validKey(key) || key < 0) return refuse(Status::InvalidRequest, "no such key");
    params_.clear();
    std::string why;
    if (const Status s = bindKey(key, buffers_.record.data(), why); s != Status::Ok) return refuse(s, why);
    params_.add(static_cast<long long>(current_ == kUnsoundId ? storedId_ : current_));
    PgResult r;
    if (runStatement("dup" + std::to_string(key), [&] { return readSql(key, Query::Duplicate, Forward, 1); }, r) != Status::Ok)
        return false;
    ok();
    return PQntuples(r.get()) > 0;
}

}  // namespace zeb
