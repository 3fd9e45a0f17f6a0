#pragma once
// A session on the test server that holds a record as a station's session does (the advisory
// lock of the record's id), under an application name of the test's choosing: with this
// process's station name it stands for a session of this station that the program has lost
// (its network went and came back) while the server still keeps it.
#include <libpq-fe.h>

#include <string>

namespace zeb::test {

class HoldingSession {
public:
    // Holds the record of `table` (schema-qualified) whose PROJECT_NO or other `where` matches.
    HoldingSession(const std::string& conninfo, const std::string& applicationName, const std::string& table,
                   const std::string& where);
    ~HoldingSession();
    HoldingSession(const HoldingSession&) = delete;
    HoldingSession& operator=(const HoldingSession&) = delete;
    // "" when the record is held; else why not.
    const std::string& why() const { return why_; }

private:
    PGconn* conn_ = nullptr;
    std::string why_;
};

}  // namespace zeb::test
