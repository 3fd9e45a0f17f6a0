#pragma once
// A TCP proxy of the tests' own between stations and a PostgreSQL server, so that a station's
// connection can be cut at any moment (in a hold, a read, a commit) as a network that fails
// cuts it. It listens on a loopback port chosen free when it starts, relays every connection to
// the server named by a libpq connection string (its Unix socket or its TCP port), cuts them
// all when told, and stops by itself once its lifetime is over.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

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

// Cutting proxies, one per station, in a process of their own: a tool that forks its stations
// must have no threads of its own (a forked child would inherit their half-done state).
class CuttingProxies {
public:
    CuttingProxies(const std::string& serverConninfo, int count, std::chrono::seconds lifetime);
    ~CuttingProxies();  // ends the process
    CuttingProxies(const CuttingProxies&) = delete;
    CuttingProxies& operator=(const CuttingProxies&) = delete;

    bool listening() const { return why_.empty(); }
    const std::string& why() const { return why_; }
    const std::string& conninfo(int i) const { return conninfo_[static_cast<std::size_t>(i)]; }
    // Cuts every connection proxy `i` relays now; how many there were.
    int cutAll(int i);

private:
    int pid_ = -1;
    int channel_ = -1;
    std::vector<std::string> conninfo_;
    std::string why_;
};

}  // namespace zeb::test
