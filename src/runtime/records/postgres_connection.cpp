#include "runtime/records/postgres_connection.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <unordered_set>

#include "runtime/text/printable.h"

namespace zeb {
namespace {

constexpr std::string_view kServerKeepalives =
    "-c tcp_keepalives_idle=10 -c tcp_keepalives_interval=5 -c tcp_keepalives_count=4 -c tcp_user_timeout=30000";
constexpr std::string_view kStationPrefix = "zebdict ";

// The server processes of the sessions this program holds now.
std::unordered_set<int>& liveSessions() {
    static std::unordered_set<int> pids;
    return pids;
}

// A server error's SQLSTATE, or "" when the result carries none.
std::string_view sqlState(const PGresult* r) {
    const char* s = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return s ? std::string_view{s} : std::string_view{};
}

// A message of the server or of libpq as one line: without its severity, and its line breaks
// with the indent after them made one blank, so that a message box shows it whole.
std::string trimmedMessage(const char* text) {
    std::string m;
    for (const char* p = text ? text : ""; *p != '\0'; ++p) {
        if (*p != '\n') {
            m += *p;
            continue;
        }
        while (p[1] == '\t' || p[1] == ' ') ++p;
        m += ' ';
    }
    while (!m.empty() && m.back() == ' ') m.pop_back();
    for (std::string_view severity : {"ERROR:  ", "FATAL:  "})
        if (m.rfind(severity, 0) == 0) m.erase(0, severity.size());
    return m;
}

// The first line of a libpq message, which names the cause, without its severity.
std::string firstLine(const char* text) {
    const std::string_view all = text ? text : "";
    return trimmedMessage(std::string(all.substr(0, all.find('\n'))).c_str());
}

// What the connection string says of where the server is and what it sends it.
struct Target {
    bool overTcp = false;  // some host is reached over TCP, not a Unix socket
    std::string options;   // the string's server options or, as libpq would take them, PGOPTIONS
};

// Whether a host list ("dbhost,/run/postgresql") names a host reached over TCP.
bool namesTcpHost(std::string_view hosts) {
    for (std::size_t start = 0; start <= hosts.size();) {
        const std::size_t end = std::min(hosts.find(',', start), hosts.size());
        const std::string_view host = hosts.substr(start, end - start);
        if (!host.empty() && host.front() != '/' && host.front() != '@') return true;
        start = end + 1;
    }
    return false;
}

Target targetOf(const std::string& conninfo) {
    char* error = nullptr;
    PQconninfoOption* parsed = PQconninfoParse(conninfo.c_str(), &error);
    PQfreemem(error);
    Target t;
    std::string host, hostaddr;
    bool optionsGiven = false;
    for (PQconninfoOption* o = parsed; o && o->keyword; ++o) {
        if (!o->val) continue;
        const std::string_view keyword = o->keyword;
        if (keyword == "options") {
            t.options = o->val;
            optionsGiven = true;
        }
        if (keyword == "host") host = o->val;
        if (keyword == "hostaddr") hostaddr = o->val;
    }
    PQconninfoFree(parsed);
    const auto fromEnvironment = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string(v ? v : "");
    };
    if (!optionsGiven) t.options = fromEnvironment("PGOPTIONS");
    if (host.empty() && hostaddr.empty()) {
        host = fromEnvironment("PGHOST");
        hostaddr = fromEnvironment("PGHOSTADDR");
    }
    // Without a host libpq takes the local Unix socket.
    t.overTcp = !hostaddr.empty() || namesTcpHost(host);
    return t;
}

// A machine name as the application name may carry it: printable ASCII only, no blanks.
std::string machineName() {
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0) return "unknown";
    std::string name;
    for (const char* p = host; *p != '\0' && name.size() < 32; ++p)
        if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') || *p == '.' || *p == '-')
            name += *p;
    return name.empty() ? "unknown" : name;
}

// The start of the running kernel's boot id: two machines of the same name are told apart.
std::string bootId() {
    std::ifstream in("/proc/sys/kernel/random/boot_id");
    std::string id;
    std::getline(in, id);
    return id.size() >= 8 ? id.substr(0, 8) : "00000000";
}

// A libpq URI: scheme://[user[:password]@]host...: the password part is masked.
std::string maskedUri(std::string_view uri) {
    const std::size_t scheme = uri.find("://");
    const std::size_t start = scheme + 3;
    const std::size_t at = uri.find('@', start);
    const std::size_t slash = uri.find('/', start);
    std::string out{uri};
    // An '@' behind the first slash belongs to the path or query and marks no user part.
    if (at != std::string_view::npos && (slash == std::string_view::npos || at < slash)) {
        // A colon behind the '@' introduces the port, as in bob@host:5432, and is left alone.
        const std::size_t colon = uri.find(':', start);
        if (colon != std::string_view::npos && colon < at) out = std::string(uri.substr(0, colon + 1)) + "****" + std::string(uri.substr(at));
    }
    // A password given as a query parameter.
    for (std::size_t p = out.find("password="); p != std::string::npos; p = out.find("password=", p + 1)) {
        if (p == 0 || (out[p - 1] != '?' && out[p - 1] != '&')) continue;
        const std::size_t end = out.find('&', p);
        out.replace(p + 9, (end == std::string::npos ? out.size() : end) - (p + 9), "****");
    }
    return out;
}

}  // namespace

std::string serverOptions(std::string_view given) {
    std::string options{kServerKeepalives};
    if (!given.empty()) options += " " + std::string(given);
    return options;
}

std::string stationName() {
    static const std::string machine = machineName() + " " + bootId() + " ";
    return std::string(kStationPrefix) + machine + std::to_string(::getpid());
}

bool isEarlierSessionOfThisStation(std::string_view applicationName, int pid) {
    const std::string own = stationName();
    if (applicationName == own) return !PgConnection::isLiveSession(pid);
    // Another process of this machine's: an earlier run of the program if that process is gone.
    const std::size_t processAt = own.rfind(' ') + 1;
    if (applicationName.substr(0, processAt) != std::string_view(own).substr(0, processAt)) return false;
    const std::string_view process = applicationName.substr(processAt);
    int other = 0;
    const auto [end, error] = std::from_chars(process.data(), process.data() + process.size(), other);
    if (error != std::errc{} || end != process.data() + process.size() || other <= 0) return false;
    return ::kill(other, 0) != 0 && errno == ESRCH;
}

bool PgConnection::isLiveSession(int pid) { return liveSessions().contains(pid); }

const char* const* PgParams::pointers() {
    // The pointers are rebuilt on each call because adding a value can move the strings already
    // stored.
    pointers_.resize(values_.size());
    for (std::size_t i = 0; i < values_.size(); ++i) pointers_[i] = values_[i].c_str();
    return pointers_.data();
}

std::string maskedConninfo(std::string_view conninfo) {
    if (conninfo.rfind("postgresql://", 0) == 0 || conninfo.rfind("postgres://", 0) == 0) return maskedUri(conninfo);
    // key=value pairs (or text that only looks like them): the value of every "password", up to
    // the next blank or quoted, whatever stands around it.
    std::string out{conninfo};
    const std::string_view key = "password";
    for (std::size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + 1)) {
        if (at > 0 && out[at - 1] != ' ' && out[at - 1] != '\t') continue;
        std::size_t eq = at + key.size();
        while (eq < out.size() && (out[eq] == ' ' || out[eq] == '\t')) ++eq;
        // Blanks may stand before the '='; the word without one is no setting and is left as it
        // is.
        if (eq >= out.size() || out[eq] != '=') continue;
        std::size_t start = eq + 1;
        while (start < out.size() && (out[start] == ' ' || out[start] == '\t')) ++start;
        std::size_t end = start;
        if (end < out.size() && out[end] == '\'') {
            // A backslash takes the next character with it, so in 'a\'b c' the inner quote does
            // not end the value.
            for (++end; end < out.size() && out[end] != '\''; ++end)
                if (out[end] == '\\') ++end;
            if (end < out.size()) ++end;
        } else {
            while (end < out.size() && out[end] != ' ' && out[end] != '\t') ++end;
        }
        // The blanks after '=' go too: "password = 'a b' host=x" becomes "password =**** host=x".
        // With an unclosed quote, replace() stops at the end of the text, so the whole rest is
        // masked.
        out.replace(eq + 1, end - (eq + 1), "****");
    }
    return out;
}

bool PgConnection::connect(const std::string& conninfo, std::chrono::milliseconds lockTimeout) {
    close();
    // Keepalives on the station's side: a server that vanishes is noticed within about 30 s
    // (10 s idle, then 4 probes 5 s apart). The user's connection string comes after them, so
    // its own settings win. The server's side (serverOptions) follows the connection string,
    // since it carries the string's own options at its end; it is asked for only over TCP,
    // where it has a meaning (a local socket's peer is known gone at once). The application
    // name is this station's, so that its sessions can be told from other stations'.
    const Target target = targetOf(conninfo);
    const std::string options = serverOptions(target.options);
    const std::string station = stationName();
    std::vector<const char*> keywords = {"keepalives", "keepalives_idle", "keepalives_interval", "keepalives_count",
                                         "tcp_user_timeout", "connect_timeout", "client_encoding", "dbname",
                                         "application_name"};
    std::vector<const char*> values = {"1", "10", "5", "4", "30000", "10", "UTF8", conninfo.c_str(), station.c_str()};
    if (target.overTcp) {
        keywords.push_back("options");
        values.push_back(options.c_str());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    conn_ = PQconnectdbParams(keywords.data(), values.data(), 1);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        why_ = conn_ ? trimmedMessage(PQerrorMessage(conn_)) : std::string("out of memory");
        close();
        return false;
    }
    PQsetNoticeReceiver(conn_, onNotice, this);
    backendPid_ = PQbackendPID(conn_);
    liveSessions().insert(backendPid_);
    // A row another station keeps locked is waited for as long as a write waits, no longer.
    PgResult r{PQexec(conn_, ("SET lock_timeout = " + std::to_string(lockTimeout.count()) +
                              "; SET client_min_messages = warning").c_str())};
    if (!succeeded(r.get())) {
        why_ = trimmedMessage(PQerrorMessage(conn_));
        close();
        return false;
    }
    why_.clear();
    return true;
}

void PgConnection::close() {
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
    liveSessions().erase(backendPid_);
    backendPid_ = 0;
    prepared_.clear();
    notices_.clear();
}

void PgConnection::onNotice(void* self, const PGresult* notice) {
    const char* severity = PQresultErrorField(notice, PG_DIAG_SEVERITY);
    const char* primary = PQresultErrorField(notice, PG_DIAG_MESSAGE_PRIMARY);
    const std::string text = primary ? trimmedMessage(primary) : trimmedMessage(PQresultErrorMessage(notice));
    // A notice may quote what a client stored (a name, a value): it reaches the terminal written out.
    std::fprintf(stderr, "zebdict: the database server says: %s: %s\n", printable(severity ? severity : "NOTICE").c_str(),
                 printable(text).c_str());
    std::string& kept = static_cast<PgConnection*>(self)->notices_;
    if (!kept.empty()) kept += "; ";
    kept += text;
}

PgResult PgConnection::run(const std::string& name, const std::function<std::string()>& sql, PgParams& params) {
    if (!conn_) return nullptr;
    startStatement();
    if (!prepared_.contains(name)) {
        PgResult r{PQprepare(conn_, name.c_str(), sql().c_str(), 0, nullptr)};
        if (!succeeded(r.get())) return r;
        prepared_.insert(name);
    }
    return PgResult{PQexecPrepared(conn_, name.c_str(), params.size(), params.pointers(), nullptr, nullptr, 0)};
}

PgResult PgConnection::runOnce(const std::string& sql, PgParams& params) {
    if (!conn_) return nullptr;
    startStatement();
    return PgResult{PQexecParams(conn_, sql.c_str(), params.size(), nullptr, params.pointers(), nullptr, nullptr, 0)};
}

PgResult PgConnection::exec(const std::string& sql) {
    if (!conn_) return nullptr;
    startStatement();
    return PgResult{PQexec(conn_, sql.c_str())};
}

Status PgConnection::outcome(const PGresult* r, std::string& detail) const {
    if (succeeded(r)) return Status::Ok;
    // A failure the server gave no SQLSTATE for is libpq's own: the connection failed under the
    // statement, even where libpq still calls the connection good (a server shut down at once).
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK || sqlState(r).empty()) {
        // A session the server ends says why in a warning just before; libpq only knows that the
        // connection closed.
        detail = "the connection to the database server was lost";
        const std::string cause = !notices_.empty() ? notices_ : conn_ ? firstLine(PQerrorMessage(conn_)) : "";
        if (!cause.empty()) detail += " (" + cause + ")";
        return Status::IoError;
    }
    detail = r ? trimmedMessage(PQresultErrorMessage(r)) : trimmedMessage(PQerrorMessage(conn_));
    const std::string_view state = sqlState(r);
    if (state == "23505") return Status::DuplicateKey;
    if (state == "55P03" || state == "40P01" || state == "40001") return Status::Busy;
    if (state == "42P01" || state == "3F000") return Status::FileNotFound;
    if (state == "42501") return Status::AccessDenied;
    if (state.substr(0, 2) == "08" || state.substr(0, 2) == "57") return Status::IoError;
    return Status::IoError;
}

}  // namespace zeb
