// The text-file loader on any bytes: every line within its bounds, the true lengths adding up
// to the file, and a second reading after rewind() the same as the first.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/textfile/text_file.h"

namespace {

// Each input goes into an anonymous in-memory file, which the loader opens by path and reads to
// the end twice. A Reading keeps what one pass saw, the text and the true length of a line at the
// same index, so two passes compare as plain vectors.
struct Reading {
    std::vector<std::string> lines;
    std::vector<std::size_t> lengths;
};

Reading readAll(zeb::TextFile& file) {
    Reading r;
    zeb::Status s;
    while ((s = file.next()) == zeb::Status::Ok) {
        if (file.line().size() > zeb::TextFile::kMaxLineBytes || file.length() < file.line().size()) std::abort();
        if (file.position() != r.lines.size() + 1) std::abort();
        r.lines.emplace_back(file.line());
        r.lengths.push_back(file.length());
    }
    if (s != zeb::Status::NoRecord) std::abort();
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = ::memfd_create("text", MFD_CLOEXEC);
    if (fd < 0) return 0;
    // One write may take only part of the data, so the loop goes on from done; an empty input
    // skips it.
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    zeb::TextFile file;
    // Opening the /proc path gives a new file description with its own offset at 0, so the writes
    // above need no seek back.
    if (file.open("/proc/self/fd/" + std::to_string(fd)) != zeb::Status::Ok) std::abort();
    if (file.size() != size) std::abort();
    const Reading first = readAll(file);
    std::size_t total = 0;
    for (const std::size_t length : first.lengths) total += length;
    if (total > size) std::abort();
    if (file.rewind() != zeb::Status::Ok) std::abort();
    const Reading second = readAll(file);
    if (second.lines != first.lines || second.lengths != first.lengths) std::abort();
    file.close();
    ::close(fd);
    return 0;
}
