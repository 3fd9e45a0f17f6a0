#include "commands/site/site_directory.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "runtime/system/unique_fd.h"

namespace zeb::commands::site {
namespace {

namespace fs = std::filesystem;

std::string reason() { return std::strerror(errno); }

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Whether `dir` may be replaced: it does not exist, or is a real folder that is empty or holds
// a site of ours. `exists` tells which.
bool replaceable(const fs::path& dir, bool& exists, std::string& error) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            error = "cannot use " + dir.string() + ": " + reason();
            return false;
        }
        exists = false;
        return true;
    }
    exists = true;
    if (S_ISLNK(st.st_mode)) {
        error = dir.string() + " is a symbolic link; name the folder itself";
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = dir.string() + " exists and is not a folder";
        return false;
    }
    std::error_code ec;
    if (fs::is_empty(dir, ec) || fs::is_regular_file(fs::symlink_status(dir / kSiteMarker, ec))) return true;
    error = dir.string() + " holds other files and no site of zebdict; name a new or empty folder";
    return false;
}

// mkdtemp makes a folder for its owner alone; a site is for reading, as the user's umask allows.
mode_t newFolderMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0777 & ~mask;
}

bool writeFiles(const fs::path& top, const std::vector<OutputFile>& files, std::string& error) {
    std::vector<OutputFile> all = files;
    all.push_back({kSiteMarker, "A documentation site written by zebdict site; written again, it is replaced whole.\n"});
    for (const OutputFile& file : all) {
        const fs::path path = top / file.path;
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        if (ec) {
            error = "cannot make " + path.parent_path().string() + ": " + ec.message();
            return false;
        }
        UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!fd || !writeAll(fd.get(), file.text)) {
            error = "cannot write " + path.string() + ": " + reason();
            return false;
        }
        if (::close(fd.release()) != 0) {
            error = "cannot write " + path.string() + ": " + reason();
            return false;
        }
    }
    // One sync for the whole folder instead of one per page.
    UniqueFd folder(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder || ::syncfs(folder.get()) != 0) {
        error = "cannot write " + top.string() + ": " + reason();
        return false;
    }
    return true;
}

}  // namespace

bool writeSiteDirectory(const fs::path& named, const std::vector<OutputFile>& files, std::string& error) {
    // "site/" names the folder "site".
    fs::path dir = named.lexically_normal();
    if (!dir.has_filename() && dir.has_parent_path()) dir = dir.parent_path();
    bool exists = false;
    if (!replaceable(dir, exists, error)) return false;
    const fs::path parent = dir.has_parent_path() ? dir.parent_path() : fs::path(".");
    std::string pattern = (parent / ("." + dir.filename().string() + ".new-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        error = "cannot write a folder beside " + dir.string() + ": " + reason();
        return false;
    }
    const fs::path fresh = pattern;
    std::error_code ec;
    ::chmod(fresh.c_str(), newFolderMode());
    const auto giveUp = [&] {
        fs::remove_all(fresh, ec);
        return false;
    };
    if (!writeFiles(fresh, files, error)) return giveUp();
    // The new folder takes the old one's place in one step; the old one ends up under the new
    // folder's temporary name and is removed there.
    const int swapped = exists ? ::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, dir.c_str(), RENAME_EXCHANGE)
                               : ::rename(fresh.c_str(), dir.c_str());
    if (swapped != 0) {
        error = "cannot put the site in place as " + dir.string() + ": " + reason();
        return giveUp();
    }
    if (exists) fs::remove_all(fresh, ec);
    return true;
}

}  // namespace zeb::commands::site
