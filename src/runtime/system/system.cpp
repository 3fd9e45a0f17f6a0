/*
 * Wraps environment, directory and file calls of the C library and POSIX. Operations that report
 * failure turn errno into a Status through statusOfErrno and record it with setStatus, along with
 * the system's message; success records Ok. getEnv and fileExists leave the status alone.
 */
#include "runtime/system/system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zeb {
namespace {

Status statusOfErrno(int error) {
    switch (error) {
        case ENOENT: return Status::FileNotFound;
        case ENOTDIR: return Status::PathNotFound;
        case EACCES:
        case EPERM:
        case EROFS: return Status::AccessDenied;
        case EISDIR: return Status::InvalidRequest;
        default: return Status::IoError;
    }
}

}  // namespace

std::string getEnv(std::string_view name) {
    const char* value = std::getenv(std::string{name}.c_str());
    return value ? std::string{value} : std::string{};
}

std::string currentDirectory() {
    std::string path(256, '\0');
    // ERANGE means the buffer is too short, so it doubles from 256 to 512 and so on; any other
    // error ends the loop.
    while (::getcwd(path.data(), path.size()) == nullptr) {
        if (errno != ERANGE) {
            setStatus(statusOfErrno(errno), {}, std::strerror(errno));
            return {};
        }
        path.resize(path.size() * 2);
    }
    path.resize(std::strlen(path.c_str()));
    setStatus(Status::Ok);
    return path;
}

Status setCurrentDirectory(std::string_view path) {
    const std::string dir{path};
    if (::chdir(dir.c_str()) == 0) return setStatus(Status::Ok);
    // Copied at once, since later library calls may overwrite errno.
    const int error = errno;
    // ENOENT here concerns a directory, hence PathNotFound where deleteFile gives FileNotFound.
    const Status status = error == ENOENT ? Status::PathNotFound : statusOfErrno(error);
    return setStatus(status, dir, std::strerror(error));
}

bool fileExists(std::string_view path) {
    struct stat info {};
    return ::lstat(std::string{path}.c_str(), &info) == 0;
}

Status deleteFile(std::string_view path) {
    const std::string name{path};
    if (::unlink(name.c_str()) == 0) return setStatus(Status::Ok);
    const int error = errno;
    return setStatus(statusOfErrno(error), name, std::strerror(error));
}

}  // namespace zeb
