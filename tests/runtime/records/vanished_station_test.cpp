// A station whose network vanishes while it holds a record: the server ends its session, and
// with it the hold, within the time the README states, because every connection asks the server
// for keepalives of its own. The station sits in a network namespace of the test's own, reaching
// the server over a virtual link that the test cuts; the namespace goes on every exit. Making
// namespaces needs root (CI runs as root); elsewhere the test says so and skips.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/station.h"
#include "runtime/records/postgres_driver.h"
#include "support/private_server.h"
#include "support/test_storage.h"

namespace zeb::test {
namespace {

using Clock = std::chrono::steady_clock;

// What the README promises: a vanished station's holds end within about 30 s (keepalives after
// 10 s of silence, 4 probes 5 s apart); the other station looks once a second.
constexpr auto kStatedBound = std::chrono::seconds(40);

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// A network namespace with one end of a virtual link in it: the station's machine. The other
// end, in the test's namespace, carries the server's address.
class StationNetwork {
public:
    StationNetwork() {
        const int n = static_cast<int>(::getpid() % 16000);
        name_ = "zebdict-t" + std::to_string(::getpid());
        outside_ = "zvo" + std::to_string(::getpid());
        inside_ = "zvi" + std::to_string(::getpid());
        const std::string net = "10.231." + std::to_string(n / 64) + ".";
        serverAddress_ = net + std::to_string((n % 64) * 4 + 1);
        stationAddress_ = net + std::to_string((n % 64) * 4 + 2);
        if (!run("ip netns add " + name_)) {
            why_ = "network namespaces cannot be made here (ip netns add needs root)";
            name_.clear();
            return;
        }
        made_ = run("ip link add " + outside_ + " type veth peer name " + inside_ + " netns " + name_) &&
                run("ip addr add " + serverAddress_ + "/30 dev " + outside_) && run("ip link set " + outside_ + " up") &&
                run("ip -n " + name_ + " addr add " + stationAddress_ + "/30 dev " + inside_) &&
                run("ip -n " + name_ + " link set " + inside_ + " up") && run("ip -n " + name_ + " link set lo up");
        if (!made_) why_ = "the virtual link could not be made";
    }
    ~StationNetwork() {
        // The link's ends go with the namespace.
        if (!name_.empty()) run("ip netns del " + name_);
        run("ip link del " + outside_);
    }
    StationNetwork(const StationNetwork&) = delete;
    StationNetwork& operator=(const StationNetwork&) = delete;

    bool made() const { return made_; }
    const std::string& why() const { return why_; }
    const std::string& serverAddress() const { return serverAddress_; }
    // The station's machine loses its network, or gets it back.
    bool cut() { return run("ip -n " + name_ + " link set " + inside_ + " down"); }
    bool mend() { return run("ip -n " + name_ + " link set " + inside_ + " up"); }
    // Moves the calling process into the station's namespace.
    bool enter() const {
        const int fd = ::open(("/run/netns/" + name_).c_str(), O_RDONLY | O_CLOEXEC);
        const bool entered = fd >= 0 && ::setns(fd, CLONE_NEWNET) == 0;
        if (fd >= 0) ::close(fd);
        return entered;
    }

private:
    std::string name_, outside_, inside_, serverAddress_, stationAddress_, why_;
    bool made_ = false;
};

// A TCP port free on `address` now.
int freePort(const std::string& address) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    socklen_t size = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

Status readProject(ProjectStation& s, double number) {
    s.clear();
    s.buf.PROJECT_NO = number;
    return s->getByKey(PRO_PROJECT_KEY);
}

TEST(VanishedStation, ItsHoldIsFreedWithinTheStatedTimeAndItHoldsAnewWhenItComesBack) {
    // Half a minute of waiting, on a server of its own: once per run is enough.
    if (onPostgres()) GTEST_SKIP() << "PostgreSQL run not needed: the test has a server of its own";
    StationNetwork network;
    if (!network.made()) GTEST_SKIP() << "skipped: " << network.why();
    PrivateServer server(network.serverAddress(), freePort(network.serverAddress()));
    if (server.missing()) GTEST_SKIP() << "PostgreSQL server programs are not installed: " << server.why();
    ASSERT_TRUE(server.started()) << server.why();
    PostgresDriver driver{server.conninfo()};
    ProjectStation other{driver, ProjectLayout};
    ASSERT_EQ(Status::Ok, other->create()) << errorText();
    ASSERT_EQ(Status::Ok, other->open(OpenMode::Shared)) << errorText();
    ASSERT_EQ(Status::Ok, addProject(other, 1, "Alpha"));

    // The station that vanishes: in its namespace, it holds project 1 until the network is back,
    // then holds it anew. Its exit status says how that went.
    Child vanishing([&](Child& c) {
        if (!network.enter()) return 10;
        PostgresDriver own{server.conninfo()};
        ProjectStation s{own, ProjectLayout};
        if (s->open(OpenMode::Shared) != Status::Ok || readProject(s, 1) != Status::Ok || s->hold(0) != Status::Ok)
            return 11;
        c.tellParent();
        if (!c.heardFromParent(120000)) return 12;
        // Back on the network: the old session is gone, so after the operation that finds the
        // connection lost, the record is held again.
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (readProject(s, 1) == Status::Ok) {
                const Status held = s->hold(1);
                if (held == Status::Ok) return 0;
                if (held == Status::ParentHeld) return s->heldByEarlierSession() ? 13 : 14;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        return 15;
    });
    ASSERT_TRUE(vanishing.heardFromChild(60000)) << "the station in the namespace holds the record";
    ASSERT_EQ(Status::Ok, readProject(other, 1));
    ASSERT_EQ(Status::ParentHeld, other->hold(0));

    ASSERT_TRUE(network.cut());
    const auto cut = Clock::now();
    Status held = Status::ParentHeld;
    while (held == Status::ParentHeld && Clock::now() - cut < std::chrono::seconds(120)) {
        ASSERT_EQ(Status::Ok, readProject(other, 1)) << errorText();
        held = other->hold(1);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - cut).count();
    std::printf("the vanished station's hold was freed %.1f s after the cut\n", seconds);
    RecordProperty("freed_after_seconds", std::to_string(seconds));
    ASSERT_EQ(Status::Ok, held) << errorText();
    EXPECT_LT(Clock::now() - cut, kStatedBound) << seconds << " s";

    ASSERT_EQ(Status::Ok, other->release());
    ASSERT_TRUE(network.mend());
    vanishing.tellChild();
    EXPECT_EQ(0, vanishing.wait()) << "10: no namespace, 11: no first hold, 13/14: held by its earlier session or "
                                      "another station, 15: never held again";
}

}  // namespace
}  // namespace zeb::test
