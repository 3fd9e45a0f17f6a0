/*
 * Wraps one libpq session: it connects, runs statements and turns their results into runtime
 * statuses. connect() has to succeed first, since the run functions return a null result without a
 * connection, and outcome() reports that null as a lost connection. Statements prepared by run()
 * belong to the session, so their names are forgotten whenever it closes. The masking functions
 * stand apart and work on text alone.
 */
#include "runtime/records/postgres_connection.h"

#include <cstring>

namespace zeb {
namespace {

// A server error's SQLSTATE, or "" when the result carries none.
std::string_view sqlState(const PGresult* r) {
    const char* s = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return s ? std::string_view{s} : std::string_view{};
}

// Null gives an empty string. "ERROR:  no such row\n" becomes "no such row", ready to stand inside
// a longer message.
std::string trimmedMessage(const char* text) {
    std::string m = text ? text : "";
    while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
    if (m.rfind("ERROR:  ", 0) == 0) m.erase(0, 8);
    return m;
}

// A libpq URI: scheme://[user[:password]@]host...: the password part is masked.
std::string maskedUri(std::string_view uri) {
    const std::size_t scheme = uri.find("://");
    const std::size_t start = scheme + 3;
    const std::size_t at = uri.find('@', start);
    const std::size_t slash = uri.find('/', start);
    std::string out{uri};
    // An '@' behind the first slash belongs to the path or query and marks no user part.
    if (at != std::string_view::npos && (slash == std::string_view::npos || at < slash)) {
        // A colon behind the '@' introduces the port, as in bob@host:5432, and is left alone.
        const std::size_t colon = uri.find(':', start);
        if (colon != std::string_view::npos && colon < at) out = std::string(uri.substr(0, colon + 1)) + "****" + std::string(uri.substr(at));
    }
    // A password given as a query parameter.
    for (std::size_t p = out.find("password="); p != std::string::npos; p = out.find("password=", p + 1)) {
        if (p == 0 || (out[p - 1] != '?' && out[p - 1] != '&')) continue;
        const std::size_t end = out.find('&', p);
        out.replace(p + 9, (end == std::string::npos ? out.size() : end) - (p + 9), "****");
    }
    return out;
}

}  // namespace

const char* const* PgParams::pointers() {
    // The pointers are rebuilt on each call because adding a value can move the strings already
    // stored.
    pointers_.resize(values_.size());
    for (std::size_t i = 0; i < values_.size(); ++i) pointers_[i] = values_[i].c_str();
    return pointers_.data();
}

std::string maskedConninfo(std::string_view conninfo) {
    if (conninfo.rfind("postgresql://", 0) == 0 || conninfo.rfind("postgres://", 0) == 0) return maskedUri(conninfo);
    // key=value pairs (or text that only looks like them): the value of every "password", up to
    // the next blank or quoted, whatever stands around it.
    std::string out{conninfo};
    const std::string_view key = "password";
    for (std::size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + 1)) {
        if (at > 0 && out[at - 1] != ' ' && out[at - 1] != '\t') continue;
        std::size_t eq = at + key.size();
        while (eq < out.size() && (out[eq] == ' ' || out[eq] == '\t')) ++eq;
        // Blanks may stand before the '='; the word without one is no setting and is left as it
        // is.
        if (eq >= out.size() || out[eq] != '=') continue;
        std::size_t start = eq + 1;
        while (start < out.size() && (out[start] == ' ' || out[start] == '\t')) ++start;
        std::size_t end = start;
        if (end < out.size() && out[end] == '\'') {
            // A backslash takes the next character with it, so in 'a\'b c' the inner quote does
            // not end the value.
            for (++end; end < out.size() && out[end] != '\''; ++end)
                if (out[end] == '\\') ++end;
            if (end < out.size()) ++end;
        } else {
            while (end < out.size() && out[end] != ' ' && out[end] != '\t') ++end;
        }
        // The blanks after '=' go too: "password = 'a b' host=x" becomes "password =**** host=x".
        // With an unclosed quote, replace() stops at the end of the text, so the whole rest is
        // masked.
        out.replace(eq + 1, end - (eq + 1), "****");
    }
    return out;
}

bool PgConnection::connect(const std::string& conninfo, std::chrono::milliseconds lockTimeout) {
    close();
    // Keepalives: a station whose machine vanishes is noticed by the server within about 30 s
    // (10 s idle, then 4 probes 5 s apart), and its connection ends with its holds. The user's
    // connection string comes last, so its own settings win.
    const char* keywords[] = {"keepalives", "keepalives_idle", "keepalives_interval", "keepalives_count",
                              "tcp_user_timeout", "connect_timeout", "application_name", "client_encoding",
                              "dbname", nullptr};
    const char* values[] = {"1", "10", "5", "4", "30000", "10", "zebdict", "UTF8", conninfo.c_str(), nullptr};
    // The two arrays pair up by index and end in null. The final 1 lets dbname hold a whole
    // connection string, which libpq expands in place over the entries before it.
    conn_ = PQconnectdbParams(keywords, values, 1);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        // The message is copied before close(), because PQfinish frees the text it points to.
        why_ = conn_ ? trimmedMessage(PQerrorMessage(conn_)) : std::string("out of memory");
        close();
        return false;
    }
    // A row another station keeps locked is waited for as long as a write waits, no longer.
    PgResult r{PQexec(conn_, ("SET lock_timeout = " + std::to_string(lockTimeout.count()) +
                              "; SET client_min_messages = warning").c_str())};
    // Both SET commands travel in one call, and an error in either makes the result a failure.
    if (!succeeded(r.get())) {
        why_ = trimmedMessage(PQerrorMessage(conn_));
        close();
        return false;
    }
    why_.clear();
    return true;
}

void PgConnection::close() {
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
    prepared_.clear();
}

PgResult PgConnection::run(const std::string& name, const std::function<std::string()>& sql, PgParams& params) {
    if (!conn_) return nullptr;
    // Only the name is looked up: once it is prepared, sql() is not called again, so a name must
    // stand for one statement text. A failed prepare is not recorded and is tried again next time.
    if (!prepared_.contains(name)) {
        PgResult r{PQprepare(conn_, name.c_str(), sql().c_str(), 0, nullptr)};
        if (!succeeded(r.get())) return r;
        prepared_.insert(name);
    }
    return PgResult{PQexecPrepared(conn_, name.c_str(), params.size(), params.pointers(), nullptr, nullptr, 0)};
}

PgResult PgConnection::runOnce(const std::string& sql, PgParams& params) {
    if (!conn_) return nullptr;
    return PgResult{PQexecParams(conn_, sql.c_str(), params.size(), nullptr, params.pointers(), nullptr, nullptr, 0)};
}

PgResult PgConnection::exec(const std::string& sql) {
    if (!conn_) return nullptr;
    return PgResult{PQexec(conn_, sql.c_str())};
}

Status PgConnection::outcome(const PGresult* r, std::string& detail) const {
    if (succeeded(r)) return Status::Ok;
    // The connection is checked before the SQLSTATE, since a broken session may leave no result to
    // read a code from.
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        detail = "the connection to the database server was lost";
        if (conn_) {
            const std::string m = trimmedMessage(PQerrorMessage(conn_));
            if (!m.empty()) detail += " (" + m + ")";
        }
        return Status::IoError;
    }
    detail = r ? trimmedMessage(PQresultErrorMessage(r)) : trimmedMessage(PQerrorMessage(conn_));
    const std::string_view state = sqlState(r);
    // Codes with a status of their own: 23505 is a unique violation; the Busy group is a lock
    // timeout, a deadlock and a serialization failure, which may pass on a retry. The rest end as
    // IoError.
    if (state == "23505") return Status::DuplicateKey;
    if (state == "55P03" || state == "40P01" || state == "40001") return Status::Busy;
    if (state == "42P01" || state == "3F000") return Status::FileNotFound;
    if (state == "42501") return Status::AccessDenied;
    if (state.substr(0, 2) == "08" || state.substr(0, 2) == "57") return Status::IoError;
    return Status::IoError;
}

}  // namespace zeb
