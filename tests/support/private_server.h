#pragma once
// A PostgreSQL server of one test's own (one server, or a primary with a streaming standby),
// made by scripts/pg-test-server.sh in a temporary directory and reached through Unix sockets
// there (one server also on a TCP address, when given one), so that the test may restart it,
// stop it, end its sessions or fail it over without disturbing the tests that share the run's
// server. It is stopped and removed with the object.
#include <functional>
#include <span>
#include <string>

namespace zeb::test {

class PrivateServer {
public:
    enum class Kind { Single, Pair };
    explicit PrivateServer(Kind kind);
    // One server, listening on `address`:`port` as well; the connection string names the address.
    PrivateServer(const std::string& address, int port);
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // Started: the connection string is good. Otherwise why() says why, and missing() whether
    // it is only that the server programs are not installed (a test skips then).
    bool started() const { return started_; }
    bool missing() const { return missing_; }
    const std::string& why() const { return why_; }
    const std::string& conninfo() const { return conninfo_; }

    bool restart();   // pg_ctl restart -m fast
    bool halt();      // pg_ctl stop -m immediate: the sessions are told and cut, as in a crash
    bool failover();  // the primary stopped with -m immediate, the standby promoted
    // Ends, with pg_terminate_backend, every session of the server but the one asking.
    bool endSessions();

private:
    PrivateServer(const std::string& action, const std::string& arguments);
    bool script(const std::string& action, std::string* output = nullptr, const std::string& arguments = "");

    std::string dir_;
    std::string conninfo_;
    std::string why_;
    bool started_ = false;
    bool missing_ = false;
};

// The ways a connection to the server is lost that the tests go through: a restart, and the
// server ending the sessions.
struct ConnectionLoss {
    const char* how;
    std::function<bool(PrivateServer&)> cut;
};
std::span<const ConnectionLoss> connectionLosses();

}  // namespace zeb::test
