#pragma once
// One libpq connection of a station: connecting with TCP keepalives, prepared statements made
// on first use, text parameters, and the mapping of server errors to runtime statuses.
#include <libpq-fe.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "runtime/core/status.h"

namespace zeb {

struct PgResultCloser {
    void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, PgResultCloser>;

// Text parameters of one statement; a null entry is SQL NULL.
class PgParams {
public:
    void clear() { values_.clear(); }
    void add(std::string value) { values_.push_back(std::move(value)); }
    void add(std::string_view value) { values_.emplace_back(value); }
    void add(const char* value) { values_.emplace_back(value); }
    void add(long long value) { values_.push_back(std::to_string(value)); }
    int size() const { return static_cast<int>(values_.size()); }
    // Pointers for libpq, valid until the next change.
    const char* const* pointers();

private:
    std::vector<std::string> values_;
    std::vector<const char*> pointers_;
};

// The connection string as it may be shown: any password replaced by "****".
std::string maskedConninfo(std::string_view conninfo);

class PgConnection {
public:
    PgConnection() = default;
    ~PgConnection() { close(); }
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Connects (closing any earlier connection); false with why() when the server cannot be had.
    bool connect(const std::string& conninfo, std::chrono::milliseconds lockTimeout);
    void close();
    bool connected() const { return conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK; }
    // True once a statement found the connection gone; the next connect starts afresh.
    bool lost() const { return conn_ != nullptr && PQstatus(conn_) != CONNECTION_OK; }
    const std::string& why() const { return why_; }

    // Runs the prepared statement `name`, prepared from sql() on first use on this connection.
    PgResult run(const std::string& name, const std::function<std::string()>& sql, PgParams& params);
    // Runs `sql` with text parameters, unprepared.
    PgResult runOnce(const std::string& sql, PgParams& params);
    // Runs SQL without parameters (several statements allowed); the last statement's result.
    PgResult exec(const std::string& sql);

    // The outcome of a result: Ok for rows or a command done, else the status of the error,
    // with the text for the user in `detail`.
    Status outcome(const PGresult* result, std::string& detail) const;

private:
    PGconn* conn_ = nullptr;
    std::unordered_set<std::string> prepared_;
    std::string why_;
};

// True when the result is rows or a finished command.
inline bool succeeded(const PGresult* r) {
    const ExecStatusType s = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    return s == PGRES_TUPLES_OK || s == PGRES_COMMAND_OK;
}

}  // namespace zeb
