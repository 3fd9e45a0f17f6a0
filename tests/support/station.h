#pragma once
// Test stations: a record file with its own buffers (so that two stations in one process do
// not share a buffer), a child process that runs a station, and raw SQL on a database file.
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "model/records.h"
#include "runtime/records/record_file.h"
#include "runtime/records/sqlite_driver.h"
#include "support/raw_db.h"
#include "support/test_storage.h"

namespace zeb {
// Failures show the status number and its text.
inline void PrintTo(Status s, std::ostream* os) { *os << code(s) << " (" << statusText(s) << ")"; }
}  // namespace zeb

namespace zeb::test {

template <class Buffer>
struct Station {
    Buffer buf{};
    std::unique_ptr<RecordFile> file;
    Station(RecordDriver& driver, const RecordLayout& layout) : file(driver.bind(layout, buffersOf(buf))) { clear(); }
    void clear() {
        clearRecord(file->layout(), file->buffers().record);
        clearMemo(file->buffers().memo);
    }
    RecordFile* operator->() { return file.get(); }
};
using ProjectStation = Station<ProjectBuffer>;
using LibraryStation = Station<LibraryBuffer>;

// Fills the PROJECT buffer with a project and adds it.
inline Status addProject(ProjectStation& s, double number, std::string_view name, std::string_view memo = "") {
    s.clear();
    s.buf.PROJECT_NO = number;
    setText(s.buf.PROJECT_NAME, name);
    setText(s.buf.PROJECT_TEXT, memo);
    return s->add();
}

// Fills the LIBRARY buffer and adds it.
inline Status addLibrary(LibraryStation& s, std::string_view type, std::string_view datatype, std::string_view format = "") {
    s.clear();
    setText(s.buf.FIELD_TYPE_DEF, type);
    setText(s.buf.DATATYPE, datatype);
    setText(s.buf.FORMAT, format);
    return s->add();
}

inline std::string trimmed(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
}

// A forked child process. The child runs `body` and ends with _exit(its result), never
// returning into the test framework. Each side can signal the other.
class Child {
public:
    explicit Child(const std::function<int(Child&)>& body) {
        if (::pipe(toParent_) != 0 || ::pipe(toChild_) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            int result = body(*this);
            ::_exit(result);
        }
    }
    ~Child() {
        if (pid_ > 0) kill();
        for (int fd : {toParent_[0], toParent_[1], toChild_[0], toChild_[1]})
            if (fd >= 0) ::close(fd);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    void tellParent() { signal(toParent_[1]); }
    bool heardFromChild(int timeoutMs) { return heard(toParent_[0], timeoutMs); }
    void tellChild() { signal(toChild_[1]); }
    bool heardFromParent(int timeoutMs) { return heard(toChild_[0], timeoutMs); }

    // The child's exit status, or -1 when it did not exit normally.
    int wait() {
        int status = 0;
        if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_) return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    static void signal(int fd) {
        const char c = 1;
        [[maybe_unused]] auto n = ::write(fd, &c, 1);
    }
    static bool heard(int fd, int timeoutMs) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) != 1) return false;
        char c;
        return ::read(fd, &c, 1) == 1;
    }

    pid_t pid_ = -1;
    int toParent_[2] = {-1, -1};
    int toChild_[2] = {-1, -1};
};

// Another station in a forked child, on the files of `where` through a driver of its own, its
// file of `layout` opened shared. The child ends with 0 when `body` answers true, 1 when it
// answers false, 3 when the file cannot be opened.
template <class S>
std::unique_ptr<Child> stationInChild(const std::filesystem::path& where, const RecordLayout& layout,
                                      std::function<bool(Child&, S&)> body) {
    return std::make_unique<Child>([where, &layout, body](Child& c) {
        TestDriver own(where);
        S s(own, layout);
        if (s->open(OpenMode::Shared) != Status::Ok) return 3;
        return body(c, s) ? 0 : 1;
    });
}

// What a shell command writes to its standard output.
inline std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char chunk[512];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, p)) > 0) out.append(chunk, n);
        ::pclose(p);
    }
    return out;
}

// Seconds since `start`.
inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace zeb::test
