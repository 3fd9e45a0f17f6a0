/*
 * Takes one record's advisory lock on a connection of its own and keeps it until destruction;
 * failures go to why_, not to an exception.
 */
#include "support/earlier_session.h"

namespace zeb::test {

HoldingSession::HoldingSession(const std::string& conninfo, const std::string& applicationName,
                               const std::string& table, const std::string& where) {
    const char* keywords[] = {"dbname", "application_name", nullptr};
    const char* values[] = {conninfo.c_str(), applicationName.c_str(), nullptr};
    // The 1 lets dbname carry a whole connection string; application_name comes after it and so
    // overrides any name given there.
    conn_ = PQconnectdbParams(keywords, values, 1);
    if (PQstatus(conn_) != CONNECTION_OK) {
        why_ = PQerrorMessage(conn_);
        return;
    }
    // The lock a station takes for a hold: (the table's object id, the record id).
    const std::string sql = "SELECT pg_advisory_lock('" + table + "'::regclass::oid::bigint::int4, record_id::int4) FROM " +
                            table + " WHERE " + where;
    PGresult* r = PQexec(conn_, sql.c_str());
    // Exactly one row must match: none locks nothing, and two would lock both.
    if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 1) why_ = "no hold: " + std::string(PQerrorMessage(conn_));
    PQclear(r);
}

// Closing the session releases its advisory lock.
HoldingSession::~HoldingSession() { PQfinish(conn_); }

}  // namespace zeb::test
