#pragma once
// A TCP proxy of the tests' own between stations and a PostgreSQL server, so that a station's
// connection can be cut at any moment (in a hold, a read, a commit) as a network that fails
// cuts it. It listens on a loopback port chosen free when it starts, relays every connection to
// the server named by a libpq connection string (its Unix socket or its TCP port), cuts them
// all when told, and stops by itself once its lifetime is over.
#include <chrono>
#include <memory>
#include <string>

namespace zeb::test {

class CuttingProxy {
public:
    CuttingProxy(const std::string& serverConninfo, std::chrono::seconds lifetime);
    ~CuttingProxy();
    CuttingProxy(const CuttingProxy&) = delete;
    CuttingProxy& operator=(const CuttingProxy&) = delete;

    // Listening: conninfo() reaches the server through the proxy. Otherwise why() says why.
    bool listening() const;
    const std::string& why() const;
    // The server's connection string with the proxy's host and port in place of the server's.
    const std::string& conninfo() const;

    // Cuts every connection relayed now; how many there were.
    int cutAll();
    long cutsSoFar() const;

private:
    struct Relay;
    std::unique_ptr<Relay> relay_;
};

}  // namespace zeb::test
