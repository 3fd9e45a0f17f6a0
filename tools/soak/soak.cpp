// The soak: N stations (processes) edit the dictionary through the project form and the
// structure work list at random, and the coordinator kills stations at random moments (a form
// open, a commit under way) and starts them again. After each kill the killed station's records
// must be wholly as last acknowledged or wholly as the interrupted session meant them; at the
// end every station's records must be as last acknowledged, every file sound, and every record
// free to hold. Exits 1 on any violation, 2 on a wrong option.
//
// A commit cut short may also land later, whole: killed after its log reached the disk but
// before the shared index of the log said so, it stays unseen while other stations keep the file
// open and is taken in by the file's next recovery (when it is opened again with nobody else on
// it), unless a later write to that file overwrote it first. So every reading is judged against
// the acknowledged state with any of the station's commits cut short applied ("in limbo").
//
// With --driver postgresql the files are tables on the server that ZEB_TEST_PG names (a schema
// of the run's own). With --faults 1 as well, each station reaches the server through a TCP
// proxy of its own, and besides the kills the coordinator loses stations' connections at random
// moments (a form open with its holds, a commit under way): the proxy cuts them, or the server
// ends them (pg_terminate_backend), in turn. The station goes on as a user would: it presses
// Commit again where the form offers it, and otherwise cancels; such a session leaves its records
// wholly as they were or wholly as it meant them.
//
//   zeb_soak [--stations N] [--rounds R | --seconds S] [--seed X] [--driver sqlite|postgresql]
//            [--faults 1]
// With ZEB_SOAK_TRACE set it prints every report of every station and every kill.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <libpq-fe.h>

#include "final_checks.h"
#include "station_run.h"
#include "station_state.h"
#include "support/cutting_proxy.h"

namespace zeb::soak {
namespace {

constexpr double kKillWhenOpen = 0.05;     // of the times a form is up
constexpr double kKillAtCommit = 0.2;      // of the times a session is about to commit or cancel
constexpr int kMostKillDelayUs = 20000;    // how far into the commit the kill may fall
constexpr int kSeededStructures = 2;
constexpr int kStallMs = 120000;           // no station reported for this long: stalled

constexpr double kFaultWhenOpen = 0.15;    // with faults: of the times a form is up
constexpr double kFaultAtCommit = 0.3;     // with faults: of the times a session is about to end
constexpr std::chrono::seconds kProxyLifetime{24 * 3600};

struct Options {
    int stations = 4;
    long rounds = 50;  // per station
    int seconds = 0;   // when set, rounds are unlimited until then
    std::uint64_t seed = 1;
    bool postgres = false;
    bool faults = false;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string text = argv[i + 1];
        const long value = std::strtol(argv[i + 1], nullptr, 10);
        if (name == "--stations") o.stations = static_cast<int>(value);
        else if (name == "--rounds") o.rounds = value;
        else if (name == "--seconds") o.seconds = static_cast<int>(value);
        else if (name == "--seed") o.seed = static_cast<std::uint64_t>(value);
        else if (name == "--driver" && (text == "sqlite" || text == "postgresql")) o.postgres = text == "postgresql";
        else if (name == "--faults" && (text == "0" || text == "1")) o.faults = text == "1";
        else return false;
    }
    return argc % 2 == 1 && o.stations > 0 && o.rounds > 0 && o.seconds >= 0 && (o.postgres || !o.faults);
}

// Ends, on the server, every session whose application_name is `name`; false when it cannot.
bool endSessionsNamed(const std::string& name) {
    PGconn* c = PQconnectdb(std::getenv("ZEB_TEST_PG"));
    const char* values[] = {name.c_str()};
    PGresult* r = PQexecParams(c, "SELECT count(pg_terminate_backend(pid, 10000)) FROM pg_stat_activity "
                                  "WHERE application_name = $1",
                               1, nullptr, values, nullptr, nullptr, 0);
    const bool ended = PQresultStatus(r) == PGRES_TUPLES_OK;
    PQclear(r);
    PQfinish(c);
    return ended;
}

// A commit cut short that the files did not show when its station was killed.
struct Limbo {
    StationState before, meant;
};

// `s` with what the limbo commit changed applied on it.
StationState landed(StationState s, const Limbo& l) {
    if (l.meant.home != l.before.home) s.home = l.meant.home;
    const auto apply = [](std::set<std::string>& names, const std::set<std::string>& before, const std::set<std::string>& meant) {
        for (const std::string& n : meant)
            if (!before.count(n)) names.insert(n);
        for (const std::string& n : before)
            if (!meant.count(n)) names.erase(n);
    };
    apply(s.extras, l.before.extras, l.meant.extras);
    apply(s.structures, l.before.structures, l.meant.structures);
    return s;
}

// Whether `now` is `base` with some of the limbo commits applied (in the order they were cut
// short); the ones that are come back in `took`.
bool explained(const StationState& now, const StationState& base, const std::vector<Limbo>& limbos, std::vector<bool>& took) {
    const std::size_t n = std::min<std::size_t>(limbos.size(), 12);
    for (unsigned long subset = 0; subset < (1ul << n); ++subset) {
        StationState s = base;
        for (std::size_t k = 0; k < n; ++k)
            if (subset & (1ul << k)) s = landed(std::move(s), limbos[limbos.size() - n + k]);
        if (s != now) continue;
        took.assign(limbos.size(), false);
        for (std::size_t k = 0; k < n; ++k) took[limbos.size() - n + k] = (subset & (1ul << k)) != 0;
        return true;
    }
    return false;
}

struct Proc {
    pid_t pid = -1;
    int reportFd = -1;
    int controlFd = -1;
    std::string unread;
    StationState acked;
    std::optional<StationState> pending;
    std::vector<Limbo> limbos;
    std::string form;
    bool inSession = false;
    long roundsLeft = 0;
    int incarnation = 0;
    bool finished = false;
};

struct Counts {
    long rounds = 0, commits = 0, cancels = 0, checks = 0;
    int kills = 0, killsAtCommit = 0, landed = 0, landedLater = 0, blankAllowance = 0;
    // With faults: losses by the proxy (and the connections it cut) and by the server, sessions
    // that could only be cancelled after one, and how many of those had saved all the same.
    long proxyCuts = 0, connectionsCut = 0, serverEnds = 0, lostSessions = 0, lostButSaved = 0;
    std::vector<std::string> violations;
};

class Soak {
public:
    Soak(const Options& o, std::filesystem::path dir) : o_(o), dir_(std::move(dir)), rng_(o.seed), procs_(o.stations) {}

    int run() {
        if (o_.faults) {
            proxies_ = std::make_unique<test::CuttingProxies>(std::getenv("ZEB_TEST_PG"), o_.stations, kProxyLifetime);
            if (!proxies_->listening()) {
                std::fprintf(stderr, "zeb_soak: %s\n", proxies_->why().c_str());
                return 1;
            }
        }
        if (!seed()) return 1;
        for (int i = 0; i < o_.stations; ++i) {
            procs_[i].roundsLeft = o_.seconds > 0 ? -1 : o_.rounds;
            std::vector<std::string> odd;
            procs_[i].acked = readStationState(dir_, i, odd);
            spawn(i);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(o_.seconds);
        while (running() > 0) {
            if (o_.seconds > 0 && !stopping_ && std::chrono::steady_clock::now() >= deadline) stopAll();
            if (!step()) break;
        }
        finalChecks();
        report();
        return c_.violations.empty() ? 0 : 1;
    }

private:
    bool seed() {
        test::TestDriver driver{dir_};
        auto make = [](auto* station) {
            return (*station)->create() == Status::Ok && (*station)->open(OpenMode::Shared) == Status::Ok;
        };
        test::ProjectStation projects{driver, ProjectLayout};
        test::Station<StructureBuffer> structures{driver, StructureLayout};
        test::Station<ElementsBuffer> elements{driver, ElementsLayout};
        test::Station<KeysIndxBuffer> keys{driver, KeysIndxLayout};
        test::Station<LibraryBuffer> library{driver, LibraryLayout};
        if (!make(&projects) || !make(&structures) || !make(&elements) || !make(&keys) || !make(&library)) {
            std::fprintf(stderr, "zeb_soak: cannot create the files in %s\n", dir_.c_str());
            return false;
        }
        for (int i = 0; i < o_.stations; ++i) {
            if (test::addProject(projects, homeNumber(i), homeName(i)) != Status::Ok) return false;
            for (int k = 0; k < kSeededStructures; ++k) {
                structures.clear();
                structures.buf.PROJECT_NO = homeNumber(i);
                setText(structures.buf.STRUCTURE, "s" + std::to_string(i) + "seed" + std::to_string(k));
                if (structures->add() != Status::Ok) return false;
            }
        }
        for (auto* f : {projects.file.get(), structures.file.get(), elements.file.get(), keys.file.get(), library.file.get()})
            f->close();
        return true;
    }

    void spawn(int i) {
        Proc& p = procs_[i];
        int report[2], control[2];
        if (::pipe(report) != 0 || ::pipe(control) != 0) {
            violation("cannot make the pipes of station " + std::to_string(i));
            p.finished = true;
            return;
        }
        std::fflush(nullptr);
        const StationRun run{dir_, i, p.incarnation, p.roundsLeft < 0 ? 1L << 40 : p.roundsLeft,
                             o_.seed * 1000003 + static_cast<std::uint64_t>(i) * 7919 + p.incarnation, report[1], control[0],
                             o_.faults ? proxies_->conninfo(i) + " application_name=" + sessionName(i) : std::string()};
        const pid_t pid = ::fork();
        if (pid == 0) {
            for (const Proc& other : procs_)
                for (int fd : {other.reportFd, other.controlFd})
                    if (fd >= 0) ::close(fd);
            ::close(report[0]);
            ::close(control[1]);
            ::_exit(runStation(run));
        }
        ::close(report[1]);
        ::close(control[0]);
        p.pid = pid;
        p.reportFd = report[0];
        p.controlFd = control[1];
        p.unread.clear();
        p.pending.reset();
        p.inSession = false;
        if (stopping_) tellToStop(p);
    }

    int running() const {
        int n = 0;
        for (const Proc& p : procs_) n += p.finished ? 0 : 1;
        return n;
    }

    void stopAll() {
        stopping_ = true;
        for (Proc& p : procs_)
            if (!p.finished) tellToStop(p);
    }
    static void tellToStop(Proc& p) { tell(p, 's'); }
    static void tell(Proc& p, char c) { [[maybe_unused]] auto n = ::write(p.controlFd, &c, 1); }

    // Waits for the stations' reports and handles them; false when they stalled.
    bool step() {
        std::vector<pollfd> fds;
        std::vector<int> who;
        for (int i = 0; i < o_.stations; ++i)
            if (!procs_[i].finished) {
                fds.push_back({procs_[i].reportFd, POLLIN, 0});
                who.push_back(i);
            }
        const int timeout = o_.seconds > 0 && !stopping_ ? 200 : kStallMs;
        const int n = ::poll(fds.data(), fds.size(), timeout);
        if (n == 0 && timeout == kStallMs) {
            violation("no station reported for " + std::to_string(kStallMs / 1000) + " s: stalled");
            for (int i : who) end(procs_[i], false);
            return false;
        }
        for (std::size_t k = 0; k < fds.size(); ++k)
            if (fds[k].revents != 0) readFrom(who[k]);
        return true;
    }

    void readFrom(int i) {
        Proc& p = procs_[i];
        char chunk[4096];
        const ssize_t n = ::read(p.reportFd, chunk, sizeof chunk);
        if (n <= 0) {
            end(p, true);
            return;
        }
        p.unread.append(chunk, static_cast<std::size_t>(n));
        for (std::size_t eol; !p.finished && p.pid > 0 && (eol = p.unread.find('\n')) != std::string::npos;) {
            const std::string line = p.unread.substr(0, eol);
            p.unread.erase(0, eol + 1);
            if (handle(i, line)) return;  // killed: the rest is stale
        }
    }

    // One report line; true when the station was killed on it.
    bool handle(int i, const std::string& line) {
        Proc& p = procs_[i];
        if (trace_) std::printf("station %d%s: %s\n", i, draining_ ? " (after its kill)" : "", line.c_str());
        const char kind = line.empty() ? '?' : line[0];
        const std::string rest = line.size() > 2 ? line.substr(2) : "";
        switch (kind) {
            case 'S':
                p.inSession = true;
                p.form = rest;
                return false;
            case 'B':
                if (draining_) return false;
                if (chance(kKillWhenOpen)) return kill(i, false);
                if (o_.faults && chance(kFaultWhenOpen)) loseConnections(i);
                tell(p, 'g');
                return false;
            case 'I':
                p.pending = decode(rest);
                if (draining_) return false;
                tell(p, 'g');
                if (chance(kKillAtCommit)) return kill(i, true);
                if (o_.faults && chance(kFaultAtCommit)) {
                    std::this_thread::sleep_for(std::chrono::microseconds(below(kMostKillDelayUs)));
                    loseConnections(i);
                }
                return false;
            case 'L': {
                // Cancelled after a lost connection: wholly as before, or wholly as meant when the
                // write went through before the connection went. A write the server was still
                // running when the connection was cut may also land a moment later, whole: it
                // stands in limbo like a commit cut short by a kill. A session lost before it
                // announced its commit (the form could not come up) meant nothing.
                const StationState now = decode(rest);
                if (p.pending && *p.pending != p.acked) {
                    if (now == *p.pending) {
                        ++c_.lostButSaved;
                        p.acked = now;
                    } else {
                        p.limbos.push_back({p.acked, *p.pending});
                    }
                }
                judge(p, now, p.acked, "the " + p.form + " form cancelled after a lost connection");
                // A cancel that met the lost connection may leave the project an add reserved.
                if (p.form == "add") ++c_.blankAllowance;
                ++c_.lostSessions;
                ++c_.rounds;
                p.pending.reset();
                p.inSession = false;
                if (p.roundsLeft > 0) --p.roundsLeft;
                return false;
            }
            case 'A':
            case 'C':
                if (p.pending) {
                    judge(p, decode(rest), *p.pending,
                          std::string(kind == 'A' ? "commit" : "cancel") + " of the " + p.form + " form");
                } else {
                    violation("station " + std::to_string(i) + " ended a session it never announced");
                }
                ++(kind == 'A' ? c_.commits : c_.cancels);
                ++c_.rounds;
                p.pending.reset();
                p.inSession = false;
                if (p.roundsLeft > 0) --p.roundsLeft;
                return false;
            case 'E':
                violation("station " + std::to_string(i) + ": " + rest);
                return false;
            case 'D':
                if (!draining_) end(p, true);
                return false;
            default:
                violation("station " + std::to_string(i) + " reported \"" + line + "\"");
                return false;
        }
    }

    static std::string sessionName(int i) { return "zeb-soak-" + std::to_string(i); }

    // Station i's connections are lost: cut by its proxy, or ended by the server, in turn.
    void loseConnections(int i) {
        if (trace_) std::printf("station %d: connections lost\n", i);
        if ((c_.proxyCuts + c_.serverEnds) % 2 == 0) {
            ++c_.proxyCuts;
            c_.connectionsCut += std::max(proxies_->cutAll(i), 0);
        } else if (endSessionsNamed(sessionName(i))) {
            ++c_.serverEnds;
        } else {
            violation("the server cannot end the sessions of station " + std::to_string(i));
        }
    }

    bool kill(int i, bool atCommit) {
        Proc& p = procs_[i];
        if (atCommit) std::this_thread::sleep_for(std::chrono::microseconds(below(kMostKillDelayUs)));
        ::kill(p.pid, SIGKILL);
        ::waitpid(p.pid, nullptr, 0);
        if (trace_) std::printf("station %d killed\n", i);
        p.pid = -1;
        ++c_.kills;
        c_.killsAtCommit += atCommit ? 1 : 0;
        drain(i);
        if (p.inSession) ++c_.rounds;
        // A killed add leaves the key it reserved: a project without a name.
        if (p.inSession && p.form == "add") ++c_.blankAllowance;
        std::vector<std::string> oddities;
        const StationState now = readStationState(dir_, i, oddities);
        for (const std::string& o : oddities) violation("after a kill, " + o);
        if (p.pending && *p.pending != p.acked) {
            if (now == *p.pending) {
                ++c_.landed;  // in the files at once
                p.acked = now;
            } else {
                p.limbos.push_back({p.acked, *p.pending});
            }
        }
        judge(p, now, p.acked, "station " + std::to_string(i) + " killed in the " + p.form + " form");
        ::close(p.reportFd);
        ::close(p.controlFd);
        p.reportFd = p.controlFd = -1;
        if (p.inSession && p.roundsLeft > 0) --p.roundsLeft;
        ++p.incarnation;
        if (p.roundsLeft != 0 && !stopping_) {
            spawn(i);
        } else {
            p.finished = true;
        }
        return true;
    }

    // The reports a killed station wrote before it died and the coordinator has not read yet:
    // the station may have gone on past the report the kill was decided on.
    void drain(int i) {
        Proc& p = procs_[i];
        draining_ = true;
        char chunk[4096];
        for (ssize_t n; (n = ::read(p.reportFd, chunk, sizeof chunk)) > 0;) p.unread.append(chunk, static_cast<std::size_t>(n));
        for (std::size_t eol; (eol = p.unread.find('\n')) != std::string::npos;) {
            const std::string line = p.unread.substr(0, eol);
            p.unread.erase(0, eol + 1);
            handle(i, line);
        }
        draining_ = false;
    }

    // The station ended by itself: it must have ended well.
    void end(Proc& p, bool wait) {
        if (p.pid > 0) {
            if (!wait) ::kill(p.pid, SIGKILL);
            int status = 0;
            ::waitpid(p.pid, &status, 0);
            if (wait && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
                violation("station " + std::to_string(&p - procs_.data()) + " ended with status " +
                          std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)));
        }
        p.pid = -1;
        if (p.reportFd >= 0) ::close(p.reportFd);
        if (p.controlFd >= 0) ::close(p.controlFd);
        p.reportFd = p.controlFd = -1;
        p.finished = true;
    }

    void finalChecks() {
        for (int i = 0; i < o_.stations; ++i) {
            std::vector<std::string> oddities;
            const StationState now = readStationState(dir_, i, oddities);
            for (const std::string& o : oddities) violation("at the end, " + o);
            judge(procs_[i], now, procs_[i].acked, "at the end, station " + std::to_string(i));
        }
        blanks_ = blankProjects(dir_);
        ++c_.checks;
        if (blanks_ > c_.blankAllowance)
            violation(std::to_string(blanks_) + " projects without a name, but only " + std::to_string(c_.blankAllowance) +
                      " adds were killed");
        const FileChecks files = checkFiles(dir_);
        c_.checks += files.files + files.records;
        for (const std::string& v : files.violations) violation(v);
        files_ = files;
    }

    // A reading of a station's records must be `expected`, or that with some of its commits cut
    // short taken in since; it becomes what the station's records are known to be.
    void judge(Proc& p, const StationState& now, const StationState& expected, const std::string& when) {
        ++c_.checks;
        std::vector<bool> took;
        if (!explained(now, expected, p.limbos, took)) {
            violation(when + ": the records are " + describe(now) + ", not " + describe(expected) +
                      (p.limbos.empty() ? std::string() : " nor that with a commit cut short taken in"));
            p.acked = now;
            return;
        }
        for (std::size_t k = took.size(); k-- > 0;)
            if (took[k]) {
                ++c_.landedLater;
                p.limbos.erase(p.limbos.begin() + static_cast<long>(k));
            }
        p.acked = now;
    }

    void report() const {
        for (const std::string& v : c_.violations) std::printf("VIOLATION: %s\n", v.c_str());
        if (o_.faults)
            std::printf("soak faults: %ld losses cut by the proxies (%ld connections cut), %ld by the server ending a "
                        "station's sessions; %ld sessions cancelled after a loss (%ld of which had saved)\n",
                        c_.proxyCuts, c_.connectionsCut, c_.serverEnds, c_.lostSessions, c_.lostButSaved);
        std::printf("soak: seed %llu, %d stations, %ld rounds, %ld commits acknowledged, %ld cancels, %d kills "
                    "(%d at a commit or cancel, %d of whose sessions had written, %d commits cut short taken in later), "
                    "%d projects left blank by %d killed adds, "
                    "%ld checks (%d files sound, %d records held), %zu violations\n",
                    static_cast<unsigned long long>(o_.seed), o_.stations, c_.rounds, c_.commits, c_.cancels, c_.kills,
                    c_.killsAtCommit, c_.landed, c_.landedLater, blanks_, c_.blankAllowance, c_.checks, files_.files, files_.records,
                    c_.violations.size());
    }

    void violation(std::string what) { c_.violations.push_back(std::move(what)); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    Options o_;
    std::filesystem::path dir_;
    std::mt19937_64 rng_;
    std::vector<Proc> procs_;
    Counts c_;
    bool stopping_ = false;
    bool draining_ = false;
    const bool trace_ = std::getenv("ZEB_SOAK_TRACE") != nullptr;  // every report as it is read
    int blanks_ = 0;
    FileChecks files_;
    std::unique_ptr<test::CuttingProxies> proxies_;  // with faults, one per station
};

}  // namespace
}  // namespace zeb::soak

int main(int argc, char** argv) {
    zeb::soak::Options o;
    // A station that ended on a fault closes its control pipe; telling it more must not end the soak.
    ::signal(SIGPIPE, SIG_IGN);
    if (!zeb::soak::parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: zeb_soak [--stations N] [--rounds R | --seconds S] [--seed X] "
                             "[--driver sqlite|postgresql] [--faults 1]\n");
        return 2;
    }
    if (o.postgres) {
        if (!std::getenv("ZEB_TEST_PG")) {
            std::fprintf(stderr, "zeb_soak: --driver postgresql needs ZEB_TEST_PG, a connection string to a test server\n");
            return 2;
        }
        setenv("ZEB_TEST_DRIVER", "postgresql", 1);
    }
    char pattern[] = "/tmp/zeb-soak-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) return 1;
    const std::filesystem::path dir(made);
    const int result = zeb::soak::Soak(o, dir).run();
    if (result == 0) {
        std::filesystem::remove_all(dir);
        zeb::test::dropTestStorage(dir);
    } else {
        std::printf("the files are kept in %s\n", dir.c_str());
    }
    return result;
}
