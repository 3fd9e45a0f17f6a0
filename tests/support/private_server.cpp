/*
 * Drives scripts/pg-test-server.sh for a server in its own temporary directory and offers ways to
 * break its connections during a test. The public constructors differ only in the action and
 * arguments they pass to the private one, which creates the directory, starts the server and keeps
 * the printed connection string. The server actions go through script(), which also records why a
 * call failed; endSessions() instead connects to the server itself.
 */
#include "support/private_server.h"

#include <libpq-fe.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#ifndef ZEB_SOURCE_DIR
#error "the tests are built with ZEB_SOURCE_DIR, where scripts/pg-test-server.sh is"
#endif

namespace zeb::test {
namespace {

constexpr int kProgramsMissing = 3;  // the script's status when PostgreSQL is not installed

}  // namespace

PrivateServer::PrivateServer(Kind kind) : PrivateServer(kind == Kind::Pair ? "start-pair" : "start", "") {}

PrivateServer::PrivateServer(const std::string& address, int port)
    : PrivateServer("start", "'" + address + "' " + std::to_string(port)) {}

PrivateServer::PrivateServer(const std::string& action, const std::string& arguments) {
    // A short path: a Unix socket's path has room for about a hundred characters.
    char name[] = "/tmp/zebdict-pgt-XXXXXX";
    if (!mkdtemp(name)) {
        why_ = "no temporary directory";
        return;
    }
    // From here on the destructor runs the stop action, even if the start below fails.
    dir_ = name;
    std::string out;
    started_ = script(action, &out, arguments);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    if (started_) conninfo_ = out;
}

PrivateServer::~PrivateServer() {
    if (!dir_.empty()) script("stop");
}

// Errors are merged into the output, so why_ can quote them. A later success doesn't clear why_ or
// missing_, so read them only after a failure.
bool PrivateServer::script(const std::string& action, std::string* output, const std::string& arguments) {
    const std::string command =
        "'" ZEB_SOURCE_DIR "/scripts/pg-test-server.sh' " + action + " '" + dir_ + "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        why_ = "cannot run " + command;
        return false;
    }
    std::string text;
    char chunk[512];
    // Reads to the end before pclose, so the script can't block on a full pipe.
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) text.append(chunk, n);
    const int status = pclose(pipe);
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok) {
        missing_ = WIFEXITED(status) && WEXITSTATUS(status) == kProgramsMissing;
        why_ = "pg-test-server.sh " + action + " failed: " + text;
    }
    if (output) *output = text;
    return ok;
}

bool PrivateServer::restart() { return script("restart"); }

bool PrivateServer::halt() { return script("halt"); }

bool PrivateServer::failover() { return script("failover"); }

// Leaves out its own session, which must survive to return the count, and the server's background
// processes. True means the query ran; the sessions may still be closing.
bool PrivateServer::endSessions() {
    PGconn* c = PQconnectdb(conninfo_.c_str());
    PGresult* r = PQexec(c, "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                            "WHERE pid <> pg_backend_pid() AND backend_type = 'client backend'");
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok) why_ = PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
    return ok;
}

std::span<const ConnectionLoss> connectionLosses() {
    // Static, because the returned span only refers to the table.
    static const ConnectionLoss losses[] = {
        {"the server restarts", [](PrivateServer& s) { return s.restart(); }},
        {"the server ends the sessions", [](PrivateServer& s) { return s.endSessions(); }},
    };
    return losses;
}

}  // namespace zeb::test
