#pragma once
// A PostgreSQL server of one test's own, started by scripts/pg-test-server.sh like the run's
// shared one, for a test that stops it under a station or reaches it over TCP. It is stopped and
// its directory removed when the object goes, also when the test fails.
#include <string>

namespace zeb::test {

class OwnPgServer {
public:
    // On a Unix socket in a fresh directory; with `address` (and `port`) on that TCP address too.
    explicit OwnPgServer(const std::string& address = "", int port = 5432);
    ~OwnPgServer();
    OwnPgServer(const OwnPgServer&) = delete;
    OwnPgServer& operator=(const OwnPgServer&) = delete;

    bool started() const { return !conninfo_.empty(); }
    // Why the server could not be started ("" when it runs).
    const std::string& why() const { return why_; }
    const std::string& conninfo() const { return conninfo_; }
    // Stops the server at once (pg_ctl stop -m immediate): the sessions are told and cut.
    void halt();

private:
    std::string dir_;
    std::string conninfo_;
    std::string why_;
};

}  // namespace zeb::test
