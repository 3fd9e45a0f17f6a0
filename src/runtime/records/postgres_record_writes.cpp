#include "runtime/records/postgres_record_file.h"

#include <cstdlib>
#include <thread>

#include "runtime/records/postgres_codec.h"
#include "runtime/records/postgres_schema.h"
#include "runtime/records/sql_names.h"

// Adding, rewriting and deleting records, and the holds that guard them.
//
// A write outside a transaction is one statement in a transaction of its own. It takes the
// file's commit lock shared for its length, so that it waits while another station's
// transaction runs (a transaction takes that lock exclusively), and a put or remove takes the
// record's lock for its length, so that it is refused while another station holds the record.

namespace zeb {
namespace {

constexpr std::chrono::milliseconds kWritePoll{20};

// Parameter n of a statement, "$n". Appended rather than "$" + std::to_string(n), which GCC 12
// takes for an overlapping copy (a false -Wrestrict).
std::string placeholder(std::size_t n) {
    std::string p = "$";
    p += std::to_string(n);
    return p;
}

// The columns of a write, with the casts that give its parameters their types.
std::string typedParam(const FieldDecl& f, std::size_t n) {
    return placeholder(n) + "::" + std::string(postgres_schema::columnType(f.type));
}

// After a write that another station's transaction kept out: whether to try again (after a
// short pause), as long as the write's wait lasts.
bool pausedForWriters(std::chrono::steady_clock::time_point deadline) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kWritePoll);
    return true;
}

}  // namespace

void PostgresRecordFile::endHold(std::int64_t id) {
    if (conn_.connected()) conn_.exec(lockSql("pg_advisory_unlock", id));
    if (held_ == id) held_ = 0;
}

Status PostgresRecordFile::insertRecord(std::int64_t& id) {
    if (transactionLost_) return fail(Status::IoError, "the transaction was lost with the connection to the server");
    const auto sql = [&] {
        // $1: the lock key; $2..: the fields and the memo. A key another record has makes the
        // insert do nothing (rather than fail, which would end a running transaction).
        std::string columns, values;
        std::size_t n = 2;
        for (const FieldDecl& f : layout_.fields) {
            columns += postgres_schema::name(f.name) + ", ";
            values += typedParam(f, n++) + ", ";
        }
        columns += postgres_schema::name(layout_.memo.name);
        values += placeholder(n) + "::text";
        return "WITH l AS MATERIALIZED (SELECT pg_try_advisory_xact_lock_shared($1::int4, -1) AS got), "
               "i AS (INSERT INTO " + table_ + " (" + columns + ") SELECT " + values +
               " FROM l WHERE l.got ON CONFLICT DO NOTHING RETURNING " + postgres_schema::name(sql_names::kRecordId) +
               ") SELECT l.got, (SELECT * FROM i) FROM l";
    };
    const auto deadline = std::chrono::steady_clock::now() + settings_.writeWait;
    for (;;) {
        params_.clear();
        params_.add(static_cast<long long>(lockKey_));
        std::string why;
        // A new record is written as the buffers hold it (texts kept for the record read last
        // belong to that record only), a copy with the texts its source keeps.
        if (const Status s = bindRecord(addingCopy_, why); s != Status::Ok) return fail(s, why);
        PgResult r;
        if (const Status s = runStatement("insert", sql, r); s != Status::Ok) return s;
        if (PQgetvalue(r.get(), 0, 0)[0] != 't') {
            if (pausedForWriters(deadline)) continue;
            return fail(Status::Busy, "another station kept the file busy");
        }
        if (PQgetisnull(r.get(), 0, 1)) return fail(Status::DuplicateKey, "another record has the same unique key");
        id = std::stoll(PQgetvalue(r.get(), 0, 1));
        return Status::Ok;
    }
}

// The write is one statement that changes the row only when the file's commit lock (shared)
// and the record's lock can be had, and that ends this station's hold on it. When it changes
// nothing, a second statement tells why: a transaction of another station (waited for up to the
// write wait), another station's hold, a key another record has, or the record gone.
Status PostgresRecordFile::writeCurrent(std::int64_t id, const std::string& name,
                                        const std::function<std::string()>& sql, bool withRecord) {
    if (transactionLost_) return fail(Status::IoError, "the transaction was lost with the connection to the server");
    const auto deadline = std::chrono::steady_clock::now() + settings_.writeWait;
    // Inside a transaction a failed statement would end it: there the write also checks that no
    // other record has its unique keys (no other station writes meanwhile).
    const std::string statement = name + (inTransaction_ && withRecord ? "_tx" : "");
    for (;;) {
        params_.clear();
        params_.add(static_cast<long long>(lockKey_));
        params_.add(static_cast<long long>(id));
        params_.add(held_ == id ? "true" : "false");
        std::string why;
        if (withRecord)
            if (const Status s = bindRecord(true, why); s != Status::Ok) return fail(s, why);
        PgResult r;
        if (const Status s = runStatement(statement, sql, r); s != Status::Ok) return s;
        if (PQntuples(r.get()) == 1) {
            if (held_ == id) held_ = 0;  // the statement ended the hold
            return Status::Ok;
        }
        // $1 the lock key, $2 the record id, then for a put the fields of its unique keys.
        params_.clear();
        params_.add(static_cast<long long>(lockKey_));
        params_.add(static_cast<long long>(id));
        if (withRecord)
            for (const KeyDecl& key : layout_.keys)
                if (key.unique && bindKeyFields(key, why) != Status::Ok) return fail(Status::InvalidRequest, why);
        if (const Status s = runStatement(name + "_why", [&] { return whyNotWrittenSql(withRecord); }, r); s != Status::Ok)
            return s;
        const auto column = [&](int c) { return PQgetvalue(r.get(), 0, c)[0] == 't'; };
        if (!column(0)) {
            if (pausedForWriters(deadline)) continue;
            return fail(Status::Busy, "another station kept the file busy");
        }
        if (!column(1)) return fail(Status::RecordHeld, "another station holds the record");
        if (!column(2)) {
            if (held_ == id) endHold(id);
            return fail(Status::RecordNotFound, "the record was deleted by another station");
        }
        if (withRecord && column(3)) return fail(Status::DuplicateKey, "another record has the same unique key");
        // Free now: whatever stood in the way has just ended.
    }
}

// Whether another record than $2 has a unique key of the buffers' record; `param(field)` is
// the parameter of a field's value.
std::string PostgresRecordFile::duplicateKeySql(const std::function<std::size_t(int)>& param) const {
    const std::string id = postgres_schema::name(sql_names::kRecordId);
    std::string dup = "false";
    for (const KeyDecl& key : layout_.keys) {
        if (!key.unique) continue;
        std::string where;
        for (const int field : key.fields)
            where += postgres_schema::fieldColumn(layout_, field) + " = " +
                     typedParam(layout_.fields[static_cast<std::size_t>(field)], param(field)) + " AND ";
        dup += " OR EXISTS (SELECT 1 FROM " + table_ + " WHERE " + where + id + " <> $2::bigint)";
    }
    return dup;
}

Status PostgresRecordFile::bindKeyFields(const KeyDecl& key, std::string& why) {
    for (const int field : key.fields) {
        std::string value;
        if (postgres_codec::param(layout_.fields[static_cast<std::size_t>(field)], buffers_.record.data(), value, why) !=
            Status::Ok)
            return Status::InvalidRequest;
        params_.add(std::move(value));
    }
    return Status::Ok;
}

std::string PostgresRecordFile::whyNotWrittenSql(bool withRecord) const {
    const std::string id = postgres_schema::name(sql_names::kRecordId);
    std::string sql = "SELECT pg_try_advisory_xact_lock_shared($1::int4, -1), pg_try_advisory_xact_lock($1::int4, $2::int4), "
                      "EXISTS (SELECT 1 FROM " + table_ + " WHERE " + id + " = $2::bigint)";
    if (withRecord) {
        // The fields of the unique keys, one after the other from $3.
        std::vector<std::size_t> params(layout_.fields.size());
        std::size_t n = 3;
        for (const KeyDecl& key : layout_.keys)
            if (key.unique)
                for (const int field : key.fields) params[static_cast<std::size_t>(field)] = n++;
        sql += ", " + duplicateKeySql([&](int field) { return params[static_cast<std::size_t>(field)]; });
    }
    return sql;
}

// The statement of a put or remove: $1 the lock key, $2 the record id, $3 whether this station
// holds the record (the hold ends with the write), then for a put the fields and the memo.
// A row comes back when the record was written.
Status PostgresRecordFile::rewriteRecord(std::int64_t id) {
    const bool guarded = inTransaction_;
    const auto sql = [&] {
        const std::string id = postgres_schema::name(sql_names::kRecordId);
        std::string set;
        std::size_t n = 4;
        for (const FieldDecl& f : layout_.fields) set += postgres_schema::name(f.name) + " = " + typedParam(f, n++) + ", ";
        set += postgres_schema::name(layout_.memo.name) + " = $" + std::to_string(n) + "::text";
        return "UPDATE " + table_ + " SET " + set + " WHERE " + id + " = $2::bigint AND " +
               "pg_try_advisory_xact_lock_shared($1::int4, -1) AND pg_try_advisory_xact_lock($1::int4, $2::int4)" +
               (guarded ? " AND NOT (" + duplicateKeySql([](int field) { return static_cast<std::size_t>(field) + 4; }) + ")"
                        : std::string()) +
               " RETURNING CASE WHEN $3::boolean THEN pg_advisory_unlock($1::int4, $2::int4) END";
    };
    return writeCurrent(id, "update", sql, true);
}

Status PostgresRecordFile::deleteRecord(std::int64_t id) {
    const auto sql = [&] {
        const std::string id = postgres_schema::name(sql_names::kRecordId);
        return "DELETE FROM " + table_ + " WHERE " + id + " = $2::bigint AND " +
               "pg_try_advisory_xact_lock_shared($1::int4, -1) AND pg_try_advisory_xact_lock($1::int4, $2::int4)" +
               " RETURNING CASE WHEN $3::boolean THEN pg_advisory_unlock($1::int4, $2::int4) END";
    };
    return writeCurrent(id, "delete", sql, false);
}

// ---- holds ----------------------------------------------------------------------------------

Status PostgresRecordFile::takeHold(std::int64_t id, int seconds) {
    heldByEarlierSession_ = false;
    bool got = false;
    if (const Status s = lockWithin(lockSql("pg_try_advisory_lock", id), std::chrono::seconds{std::max(seconds, 0)}, got);
        s != Status::Ok)
        return s;
    if (!got) {
        heldByEarlierSession_ = holderIsEarlierSession(id);
        return fail(Status::ParentHeld, holderText());
    }
    if (const Status s = noteHeldVersion(id); s != Status::Ok) {
        endHold(id);
        return s;
    }
    return Status::Ok;
}

bool PostgresRecordFile::holderIsEarlierSession(std::int64_t id) {
    // The lock of the two-number form: the table's key as classid, the record id as objid.
    PgParams p;
    p.add(static_cast<long long>(lockKey_));
    p.add(static_cast<long long>(id));
    const PgResult r = conn_.runOnce(
        "SELECT a.pid, a.application_name FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
        "WHERE l.locktype = 'advisory' AND l.granted AND l.objsubid = 2 AND l.classid = $1::int4::oid "
        "AND l.objid = $2::bigint::oid AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database())",
        p);
    if (!succeeded(r.get()) || PQntuples(r.get()) != 1) return false;
    return isEarlierSessionOfThisStation(PQgetvalue(r.get(), 0, 1), std::atoi(PQgetvalue(r.get(), 0, 0)));
}

}  // namespace zeb
