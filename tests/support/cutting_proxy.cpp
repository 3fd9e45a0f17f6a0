/*
 * Each proxy runs one thread that polls its listener, a wake pipe and both sockets of every
 * relayed pair, copying bytes both ways until a side ends, the owner wakes it or the deadline
 * passes. Cutting comes from another thread and only shuts sockets down under the mutex; the relay
 * thread then reads the end of stream and closes the pair. The second half of the code runs
 * several proxies in a forked child, reached over a socket pair: first a status text, then the
 * connection strings, then one 32-bit answer for each 32-bit index sent.
 */
#include "support/cutting_proxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace zeb::test {
namespace {

// A connection-string value in quotes, with its quotes and backslashes escaped.
std::string quoted(const char* value) {
    std::string q = "'";
    for (const char* c = value; *c; ++c) {
        // For example a'b becomes 'a\'b'; without the backslash libpq would end the value at the
        // inner quote.
        if (*c == '\\' || *c == '\'') q += '\\';
        q += *c;
    }
    return q + "'";
}

}  // namespace

// Shared by the owner's thread and the relay thread. The strings, descriptors and deadline are set
// before the thread starts, so only pairs needs the mutex, and cuts is atomic because it is read
// without it.
struct CuttingProxy::Relay {
    struct Pair {
        int client = -1, server = -1;
    };

    std::string conninfo, why;
    std::string host, port;  // the server's
    int listener = -1;
    int wake[2] = {-1, -1};
    std::chrono::steady_clock::time_point deadline;
    std::mutex mutex;  // guards pairs
    std::vector<Pair> pairs;
    std::atomic<long> cuts{0};
    std::thread thread;

    // Takes host and port out for connectServer() and keeps the other given options, each with a
    // leading space, so that listen() can put its own address in front: "host=/tmp port=5433
    // dbname=t" leaves " dbname='t'". A hostaddr is dropped because libpq would connect to it
    // instead of the proxy.
    bool parse(const std::string& serverConninfo) {
        char* error = nullptr;
        PQconninfoOption* options = PQconninfoParse(serverConninfo.c_str(), &error);
        if (!options) {
            why = error ? error : "the connection string cannot be read";
            PQfreemem(error);
            return false;
        }
        std::string rest;
        for (PQconninfoOption* o = options; o->keyword; ++o) {
            if (!o->val) continue;
            const std::string key = o->keyword;
            if (key == "host") host = o->val;
            else if (key == "port") port = o->val;
            else if (key != "hostaddr") rest += " " + key + "=" + quoted(o->val);
        }
        PQconninfoFree(options);
        if (host.empty() || host.find(',') != std::string::npos) {
            why = "the proxy needs the connection string of one server, with its host";
            return false;
        }
        if (port.empty()) port = "5432";
        conninfo = rest;
        return true;
    }

    // Gives a connected descriptor that the caller must close, or -1. As in libpq, a host starting
    // with a slash is the directory of a Unix socket: "/tmp" and port 5433 give
    // "/tmp/.s.PGSQL.5433".
    int connectServer() const {
        if (host[0] == '/') {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string path = host + "/.s.PGSQL." + port;
            if (path.size() >= sizeof address.sun_path) return -1;
            std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
            ::close(fd);
            return -1;
        }
        addrinfo hints{};
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return -1;
        int fd = -1;
        // Tries the resolved addresses in turn; setting fd back to -1 after a refusal keeps the
        // loop going and is the result when none answers.
        for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
            fd = ::socket(a->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
                ::close(fd);
                fd = -1;
            }
        }
        ::freeaddrinfo(found);
        return fd;
    }

    bool listen() {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;  // the system picks a free port
        socklen_t length = sizeof address;
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener, 64) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            ::pipe2(wake, O_CLOEXEC) != 0) {
            why = std::string("the proxy cannot listen: ") + std::strerror(errno);
            return false;
        }
        conninfo = "host=127.0.0.1 port=" + std::to_string(ntohs(address.sin_port)) + conninfo;
        return true;
    }

    // Copies what `from` has to `to`; false when either side is gone.
    static bool pass(int from, int to) {
        char chunk[65536];
        const ssize_t n = ::read(from, chunk, sizeof chunk);
        if (n <= 0) return false;
        for (ssize_t done = 0; done < n;) {
            // A peer gone must end the pair, not the process (SIGPIPE).
            const ssize_t w = ::send(to, chunk + done, static_cast<std::size_t>(n - done), MSG_NOSIGNAL);
            if (w <= 0) return false;
            done += w;
        }
        return true;
    }

    // The 200 ms poll timeout bounds how long an idle proxy takes to notice its deadline.
    void run() {
        while (std::chrono::steady_clock::now() < deadline) {
            std::vector<pollfd> fds{{listener, POLLIN, 0}, {wake[0], POLLIN, 0}};
            std::vector<Pair> now;
            {
                // Polling and copying work on a snapshot, so cutAll() need not wait for them. Its
                // descriptors stay valid because no other thread closes or erases pairs while this
                // one runs.
                std::lock_guard lock(mutex);
                now = pairs;
            }
            for (const Pair& p : now) {
                fds.push_back({p.client, POLLIN, 0});
                fds.push_back({p.server, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), 200) <= 0) continue;
            if (fds[1].revents) {
                char c;
                [[maybe_unused]] auto n = ::read(wake[0], &c, 1);
                return;
            }
            // A pair accepted here is not in the snapshot and is first polled in the next round.
            if (fds[0].revents & POLLIN) accept();
            std::vector<Pair> gone;
            for (std::size_t k = 0; k < now.size(); ++k) {
                const Pair& p = now[k];
                // Slots 0 and 1 are the listener and the pipe, so pair 1 has its client in slot 4
                // and its server in slot 5. Any event counts, hang-ups and errors included, since
                // the read in pass() then reports the end.
                const bool ok = (!fds[2 + 2 * k].revents || pass(p.client, p.server)) &&
                                (!fds[3 + 2 * k].revents || pass(p.server, p.client));
                if (!ok) gone.push_back(p);
            }
            for (const Pair& p : gone) drop(p);
        }
    }

    void accept() {
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        // Connecting before taking the lock keeps a slow server from holding up cutAll(). If the
        // server cannot be reached, the client just sees its connection close.
        const int server = connectServer();
        if (server < 0) {
            ::close(client);
            return;
        }
        std::lock_guard lock(mutex);
        pairs.push_back({client, server});
    }

    void drop(const Pair& p) {
        // Closing and erasing under one lock keeps cutAll() from shutting down a descriptor number
        // that has already been reused.
        std::lock_guard lock(mutex);
        for (auto it = pairs.begin(); it != pairs.end(); ++it)
            if (it->client == p.client) {
                // Ended as well as closed: a forked process may hold copies of the sockets.
                ::shutdown(it->client, SHUT_RDWR);
                ::shutdown(it->server, SHUT_RDWR);
                ::close(it->client);
                ::close(it->server);
                pairs.erase(it);
                return;
            }
    }

    // Both directions end at once; the relay thread then closes the sockets.
    int cutAll() {
        // The sockets are not closed here because the relay thread may be polling or reading them.
        std::lock_guard lock(mutex);
        for (const Pair& p : pairs) {
            ::shutdown(p.client, SHUT_RDWR);
            ::shutdown(p.server, SHUT_RDWR);
        }
        cuts += static_cast<long>(pairs.size());
        return static_cast<int>(pairs.size());
    }

    // The thread must be joined before anything is closed, as it uses these descriptors; after
    // that no lock is needed. If it already ended at its deadline, the byte stays unread and join
    // returns at once.
    ~Relay() {
        if (thread.joinable()) {
            const char c = 's';
            [[maybe_unused]] auto n = ::write(wake[1], &c, 1);
            thread.join();
        }
        for (const Pair& p : pairs) {
            ::close(p.client);
            ::close(p.server);
        }
        for (int fd : {listener, wake[0], wake[1]})
            if (fd >= 0) ::close(fd);
    }
};

// The thread starts only when parsing and listening both succeed. It may hold a plain pointer to
// the relay because ~Relay joins it before the members go.
CuttingProxy::CuttingProxy(const std::string& serverConninfo, std::chrono::seconds lifetime)
    : relay_(std::make_unique<Relay>()) {
    relay_->deadline = std::chrono::steady_clock::now() + lifetime;
    if (relay_->parse(serverConninfo) && relay_->listen()) relay_->thread = std::thread([r = relay_.get()] { r->run(); });
}

// Defined here, where Relay is complete, as unique_ptr needs to delete it.
CuttingProxy::~CuttingProxy() = default;

bool CuttingProxy::listening() const { return relay_->thread.joinable(); }
const std::string& CuttingProxy::why() const { return relay_->why; }
const std::string& CuttingProxy::conninfo() const { return relay_->conninfo; }
int CuttingProxy::cutAll() { return relay_->cutAll(); }
long CuttingProxy::cutsSoFar() const { return relay_->cuts; }

namespace {

bool writeAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::send(fd, p + done, size - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// False when the stream ends before size bytes have come; a size of 0 succeeds without reading.
bool readAll(int fd, void* data, std::size_t size) {
    char* p = static_cast<char*>(data);
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::read(fd, p + done, size - done);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Sends the length in native byte order, then the bytes; both ends are the same program after a
// fork. An empty text is just four zero bytes.
bool writeText(int fd, const std::string& text) {
    const std::uint32_t size = static_cast<std::uint32_t>(text.size());
    return writeAll(fd, &size, sizeof size) && writeAll(fd, text.data(), text.size());
}

bool readText(int fd, std::string& text) {
    std::uint32_t size = 0;
    if (!readAll(fd, &size, sizeof size)) return false;
    text.resize(size);
    return readAll(fd, text.data(), size);
}

// The proxies' process: tells each proxy's connection string ("" first when all listen, else
// why not), then cuts proxy n whenever n comes, answering with the connections cut, until the
// channel closes.
int serveProxies(int channel, const std::string& serverConninfo, int count, std::chrono::seconds lifetime) {
    std::vector<std::unique_ptr<CuttingProxy>> proxies;
    std::string why;
    for (int i = 0; i < count && why.empty(); ++i) {
        proxies.push_back(std::make_unique<CuttingProxy>(serverConninfo, lifetime));
        if (!proxies.back()->listening()) why = proxies.back()->why();
    }
    if (!writeText(channel, why)) return 1;
    if (!why.empty()) return 1;
    for (const auto& p : proxies)
        if (!writeText(channel, p->conninfo())) return 1;
    for (std::int32_t n = 0; readAll(channel, &n, sizeof n);) {
        // An index out of range is answered with -1 rather than ending the loop, so the channel
        // stays in step.
        const std::int32_t cut = n >= 0 && n < count ? proxies[static_cast<std::size_t>(n)]->cutAll() : -1;
        if (!writeAll(channel, &cut, sizeof cut)) break;
    }
    return 0;
}

}  // namespace

CuttingProxies::CuttingProxies(const std::string& serverConninfo, int count, std::chrono::seconds lifetime) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        why_ = std::string("no channel to the proxies: ") + std::strerror(errno);
        return;
    }
    // Keeps the child from inheriting output still waiting in the stdio buffers.
    std::fflush(nullptr);
    pid_ = ::fork();
    // The child closes its copy of the parent's end, or it would never see the channel close. It
    // leaves through _exit, so the parent's exit handlers do not run twice.
    if (pid_ == 0) {
        ::close(ends[0]);
        ::_exit(serveProxies(ends[1], serverConninfo, count, lifetime));
    }
    ::close(ends[1]);
    channel_ = ends[0];
    if (pid_ < 0) {
        why_ = std::string("the proxies' process cannot start: ") + std::strerror(errno);
        return;
    }
    std::string why;
    // An empty text means that all proxies listen. Only then do the connection strings follow, in
    // index order.
    if (!readText(channel_, why)) why = "the proxies' process ended";
    for (int i = 0; i < count && why.empty(); ++i)
        if (std::string info; readText(channel_, info)) conninfo_.push_back(std::move(info));
        else why = "the proxies' process ended";
    why_ = why;
}

CuttingProxies::~CuttingProxies() {
    // Closing has to come before waitpid: the child waits in readAll() until the channel ends, so
    // waiting first would block forever.
    if (channel_ >= 0) ::close(channel_);  // the process ends when its channel closes
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
}

// Blocks until the child answers. Gives -1 when the channel is lost or the index is out of range,
// such as 3 with three proxies.
int CuttingProxies::cutAll(int i) {
    const std::int32_t n = i;
    std::int32_t cut = 0;
    if (!writeAll(channel_, &n, sizeof n) || !readAll(channel_, &cut, sizeof cut)) return -1;
    return cut;
}

}  // namespace zeb::test
