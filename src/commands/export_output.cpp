/*
 * Writes texts to files or to standard output. For files the work has two passes: first each text
 * goes into a temporary file in the target's directory, then the temporaries are renamed to their
 * final names in the same order. The two vectors therefore run in parallel, and no rename happens
 * until the last temporary is complete. Files and standard output share one loop that copes with
 * partial writes.
 */
#include "commands/export_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "runtime/system/unique_fd.h"

namespace zeb::commands {
namespace {

namespace fs = std::filesystem;

std::string reason() { return std::strerror(errno); }


// The permissions a new file gets from the user's umask.
mode_t newFileMode() {
    // The umask can be read only by setting it, so the second call puts the old value back. A mask
    // of 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Writes `file` into a fresh temporary file beside it; its name in `temporary`.
bool writeTemporary(const OutputFile& file, fs::path& temporary, std::string& error) {
    // The temporary shares the target's directory because rename cannot move a file across file
    // systems.
    const fs::path dir = file.path.has_parent_path() ? file.path.parent_path() : fs::path(".");
    std::string name = ".";
    name += file.path.filename().string();
    name += ".tmp-XXXXXX";
    std::string pattern = (dir / name).string();
    UniqueFd fd(::mkstemp(pattern.data()));
    if (!fd) {
        error = "cannot write " + file.path.string() + ": " + reason();
        return false;
    }
    // Set as soon as the file exists, so that the caller can remove it if a later step fails. It
    // stays empty when mkstemp failed.
    temporary = pattern;
    // mkstemp creates the file readable by its owner alone, hence the change of mode. fsync comes
    // before the later rename, so that the new name does not reach the disk ahead of its contents.
    const bool written = ::fchmod(fd.get(), newFileMode()) == 0 && writeWhole(fd.get(), file.text) &&
                         ::fsync(fd.get()) == 0;
    // Closed by hand because close can report a write error too. release() gives up ownership, so
    // the descriptor is not closed twice.
    const int closed = ::close(fd.release());
    if (!written || closed != 0) {
        error = "cannot write " + file.path.string() + ": " + reason();
        return false;
    }
    return true;
}

}  // namespace

bool writeOutputFiles(const std::vector<OutputFile>& files, std::string& error) {
    std::vector<fs::path> temporaries;
    auto removeTemporaries = [&] {
        for (const fs::path& t : temporaries) ::unlink(t.c_str());
    };
    for (const OutputFile& file : files) {
        fs::path temporary;
        const bool written = writeTemporary(file, temporary, error);
        if (!temporary.empty()) temporaries.push_back(temporary);
        if (!written) {
            removeTemporaries();
            return false;
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        // A directory of that name would take the file inside it; rename refuses instead.
        if (::rename(temporaries[i].c_str(), files[i].path.c_str()) != 0) {
            error = "cannot write " + files[i].path.string() + ": " + reason();
            // Temporaries before i have already been renamed and no longer exist under their old
            // names, so removal starts at the one that failed.
            for (std::size_t j = i; j < temporaries.size(); ++j) ::unlink(temporaries[j].c_str());
            return false;
        }
    }
    return true;
}

bool writeWhole(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure, otherwise the loop could go on for ever.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool writeStandardOutput(const std::string& text, std::string& error) {
    if (!writeWhole(STDOUT_FILENO, text)) {
        error = "cannot write the standard output: " + reason();
        return false;
    }
    return true;
}

}  // namespace zeb::commands
