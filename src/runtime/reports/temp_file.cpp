/*
 * Finds a free numbered name for a temporary report file by trying to create each candidate in
 * turn, from 1 upwards. A taken name leads to the next number, while another error ends the search
 * with a status naming the directory. On success the caller receives the path together with the
 * open descriptor.
 */
#include "runtime/reports/temp_file.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zeb {
namespace {

constexpr int kLastNumber = 99999;

std::string candidateName(int number) {
    char name[16];
    std::snprintf(name, sizeof name, "RPT%05d.$$$", number);
    return name;
}

}  // namespace

std::optional<TempReportFile> createTempReportFile(std::string_view directory) {
    std::string prefix{directory};
    // An empty directory gets no slash, since "/" alone would turn the bare name into one in the
    // root directory.
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    const std::string where = directory.empty() ? std::string{"the current directory"} : std::string{directory};
    for (int number = 1; number <= kLastNumber; ++number) {
        std::string path = prefix + candidateName(number);
        // O_EXCL makes the choice and the creation one step; with it a symbolic link under
        // the name counts as taken and is never followed.
        const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            setStatus(Status::Ok);
            return TempReportFile{std::move(path), UniqueFd{fd}};
        }
        // Kept at once, because later library calls may overwrite errno.
        const int error = errno;
        // Only a taken name is worth another try.
        if (error == EEXIST) continue;
        switch (error) {
            case ENOENT:
            case ENOTDIR: setStatus(Status::PathNotFound, where, "the directory for temporary report files does not exist"); break;
            case EACCES:
            case EPERM:
            case EROFS: setStatus(Status::AccessDenied, where, "no permission to create a temporary report file there"); break;
            case ENOSPC:
            case EDQUOT: setStatus(Status::IoError, where, "the disk is full"); break;
            default: setStatus(Status::IoError, where, std::strerror(error)); break;
        }
        return std::nullopt;
    }
    setStatus(Status::IoError, where, "every temporary report file name (RPT00001.$$$ to RPT99999.$$$) is taken");
    return std::nullopt;
}

}  // namespace zeb
