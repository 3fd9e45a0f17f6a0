/*
 * Runs the file's reads as named statements: parameters gather in params_, runStatement sends
 * them, and a result that holds records becomes the page. deliverRow then decodes one row of that
 * page into the record and memo buffers, and storedKeyOfRow copies the row's key texts, so both
 * need a page still in place. The bind methods only append to params_, so it must be cleared
 * before a new statement is bound. The texts kept by deliverRow are what bindRecord can later send
 * back in a write.
 */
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

// The index is the numeric value of the Query enumerator and is not range checked, so the list has
// to stay in the order of that enum.
const char* queryName(int query) {
    static const char* const names[] = {"first", "after", "from", "equal", "dup"};
    return names[query];
}

}  // namespace

// ---- statements -----------------------------------------------------------------------------

Status PostgresRecordFile::runStatement(const std::string& name, const std::function<std::string()>& sql,
                                        PgResult& result) {
    // A name stands for one prepared text, so whatever changes the SQL has to change the name too.
    // `sql` is passed as a function, so the text need not be built by the caller.
    result = conn_.run(name, sql, params_);
    return succeeded(result.get()) ? Status::Ok : failResult(result.get());
}

std::string PostgresRecordFile::readSql(int key, Query query, bool forward, std::size_t limit, std::size_t within) const {
    // The limit is part of the statement: as a parameter the server would plan for any limit,
    // and for a large one a sort of the whole table can look cheaper than the index.
    return keyed_sql::select(layout_, key, query, forward, selectColumns_, table_,
                             {sql_names::Case::Lower, '$'}, limit, within);
}

// Appends in the order given, which fixes the $n numbers: after a clear, the first value is $1.
void PostgresRecordFile::bindValues(std::span<const field_values::StoredValue> values) {
    for (const field_values::StoredValue& value : values) {
        std::string text;
        postgres_codec::storedParam(value, text);
        params_.add(std::move(text));
    }
}

// Appends one parameter per field in layout order and then the memo. The writes number their
// placeholders to match: from $2 in an insert, from $4 in an update, after the parameters bound
// before this call.
Status PostgresRecordFile::bindRecord(bool asStored, std::string& why) {
    for (std::size_t i = 0; i < layout_.fields.size(); ++i) {
        std::string value;
        if (const KeptText* kept = asStored ? keptFor(static_cast<int>(i)) : nullptr) {
            value = kept->stored;
        } else if (const Status s = postgres_codec::param(layout_.fields[i], buffers_.record.data(), value, why);
                   s != Status::Ok) {
            // params_ is left partly filled here; the next statement's clear discards it.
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

void PostgresRecordFile::dropRows() { page_.reset(); }

// The page takes ownership of the result, which is why deliverRow and storedKeyOfRow can read from
// it later. Replacing or dropping it invalidates pointers had from PQgetvalue.
void PostgresRecordFile::takePage(PgResult r, int firstColumn, std::size_t& rows) {
    page_ = std::move(r);
    pageFirstColumn_ = firstColumn;
    rows = static_cast<std::size_t>(PQntuples(page_.get()));
}

Status PostgresRecordFile::deliverRow(std::size_t row, std::int64_t& id) {
    std::string why;
    // Texts of the record delivered before must not be bound into a write of this one.
    kept_.clear();
    // Keeps the server's text beside the bytes it was decoded to, both as copies, since the page
    // may be dropped before the record is written.
    const auto keep = [this](int field, std::string_view stored, std::span<const std::byte> read) {
        kept_.push_back({field, std::string(stored), std::string(reinterpret_cast<const char*>(read.data()), read.size())});
    };
    if (const Status s = postgres_codec::readRecord(page_.get(), static_cast<int>(row), pageFirstColumn_ + 1, layout_,
                                                    buffers_.record.data(), buffers_.memo, why, keep);
        s != Status::Ok)
        return fail(s, why);
    // The id column comes just before the fields. "42" gives 42; text that is no number, or one
    // too large for 64 bits, gives 0 while the call still returns Ok.
    const char* text = PQgetvalue(page_.get(), static_cast<int>(row), pageFirstColumn_);
    id = 0;
    if (std::from_chars(text, text + std::strlen(text), id).ec != std::errc{}) id = 0;
    return Status::Ok;
}

// The server's text of each key field: the stored value, which the server reads back as itself.
void PostgresRecordFile::storedKeyOfRow(std::size_t row, StoredKey& out) {
    const std::span<const int> fields = sequenceFields();
    out.resize(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Skips the id column: with the id in column 0, field 2 is in column 3.
        const int col = pageFirstColumn_ + 1 + fields[i];
        out[i].kind = field_values::StoredValue::Kind::Text;
        out[i].bytes.assign(PQgetvalue(page_.get(), static_cast<int>(row), col),
                            static_cast<std::size_t>(PQgetlength(page_.get(), static_cast<int>(row), col)));
    }
}

// A record that is gone is no failure: the result is Ok with `rows` 0.
Status PostgresRecordFile::fetchRecordId(std::int64_t id, std::size_t& rows) {
    params_.clear();
    params_.add(static_cast<long long>(id));
    PgResult r;
    if (const Status s = runStatement("byid", [&] {
            return "SELECT " + selectColumns_ + " FROM " + table_ + " WHERE " +
                   postgres_schema::name(sql_names::kRecordId) + " = $1";
        }, r);
        s != Status::Ok)
        return s;
    takePage(std::move(r), 0, rows);
    return Status::Ok;
}

// The lock first, then the fresh read (with the version the hold keeps) as a statement of its
// own: a read in the statement that takes the lock would see the record as of that statement's
// start, which may be before the write of a station that let go while the statement ran, and a
// form would then write over that write unseen.
Status PostgresRecordFile::tryClaim(std::int64_t id, int seconds, bool& claimed, bool& readAfresh) {
    // Cleared first, so that the flag speaks of this claim and not of one refused earlier.
    heldByEarlierSession_ = false;
    readAfresh = false;
    // A negative wait counts as zero.
    if (const Status s = lockWithin(lockSql("pg_try_advisory_lock", id), std::chrono::seconds{std::max(seconds, 0)}, claimed);
        s != Status::Ok)
        return s;
    if (!claimed) {
        // A refused claim still returns Ok; the caller tells it by `claimed` being false.
        heldByEarlierSession_ = holderIsEarlierSession(id);
        return Status::Ok;
    }
    params_.clear();
    params_.add(static_cast<long long>(id));
    PgResult r;
    if (const Status s = runStatement("heldbyid", [&] {
            return "SELECT " + selectColumns_ + ", t::text FROM " + table_ + " t WHERE t." +
                   postgres_schema::name(sql_names::kRecordId) + " = $1::bigint";
        }, r);
        s != Status::Ok) {
        // Without the read the claim is of no use, so the lock is given back and the caller sees
        // no claim.
        endHold(id);
        claimed = false;
        return s;
    }
    // The whole row as text, the last column, is the version readVersion gives.
    heldVersion_ = PQntuples(r.get()) == 1 ? PQgetvalue(r.get(), 0, PQnfields(r.get()) - 1) : "";
    std::size_t rows = 0;
    // The version is copied out above, before the result moves into the page. Its column comes
    // last, so the id, fields and memo keep the positions deliverRow expects.
    takePage(std::move(r), 0, rows);
    // False when the record was deleted before the lock was had; `claimed` stays true then, and
    // the lock is still held.
    readAfresh = rows == 1;
    return Status::Ok;
}

Status PostgresRecordFile::fetchRows(const RowsWanted& wanted, std::size_t& rows) {
    params_.clear();
    bindValues(wanted.values);
    const bool ranged = wanted.query == Query::After || wanted.query == Query::From;
    // In a key that is not unique, rows with equal values are told apart by record id, so the id
    // is bound last: after two values it is $3.
    if (ranged && !uniqueKey(wanted.key)) params_.add(static_cast<long long>(wanted.id));
    const std::size_t within = ranged ? wanted.within : 0;
    // An equal lookup wants one row, whatever page size was asked for.
    const std::size_t limit = wanted.query == Query::Equal ? 1 : wanted.limit;
    // Carries all that shapes the SQL. Key 1 forward with limit 50, kept to 2 leading fields, ends
    // in "1f50w2"; the letter also keeps the digits of key and limit apart.
    const std::string name = std::string(queryName(static_cast<int>(wanted.query))) + std::to_string(wanted.key) +
                             (wanted.forward ? "f" : "b") + std::to_string(limit) +
                             (within ? "w" + std::to_string(within) : "");
    PgResult r;
    if (const Status s =
            runStatement(name, [&] { return readSql(wanted.key, wanted.query, wanted.forward, limit, within); }, r);
        s != Status::Ok)
        return s;
    takePage(std::move(r), 0, rows);
    return Status::Ok;
}

Status PostgresRecordFile::countRecords(long& count) {
    params_.clear();
    PgResult r;
    if (const Status s = runStatement("count", [&] { return "SELECT count(*) FROM " + table_; }, r); s != Status::Ok)
        return s;
    // count(*) without grouping gives exactly one row, even for an empty table, so the row count
    // needs no check.
    count = std::stol(PQgetvalue(r.get(), 0, 0));
    return Status::Ok;
}

Status PostgresRecordFile::findOther(int key, std::span<const field_values::StoredValue> values, std::int64_t id,
                                     bool& found) {
    params_.clear();
    bindValues(values);
    // Bound after the key values, so that the record itself is not taken for its own duplicate.
    params_.add(static_cast<long long>(id));
    PgResult r;
    // Direction and limit are fixed here, so the key number alone makes the name distinct. One row
    // is enough to prove a duplicate, and the page is left untouched.
    if (const Status s = runStatement("dup" + std::to_string(key), [&] { return readSql(key, Query::Duplicate, true, 1); }, r);
        s != Status::Ok)
        return s;
    found = PQntuples(r.get()) > 0;
    return Status::Ok;
}

}  // namespace zeb
