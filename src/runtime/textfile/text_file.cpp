#include "runtime/textfile/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace zeb {
namespace {

// Large reads keep the cost per line down to a memchr and a few compares.
constexpr std::size_t kBufferSize = 1 << 20;

Status openFailure(int error) {
    switch (error) {
        case ENOENT: return Status::FileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG: return Status::PathNotFound;
        case EACCES:
        case EPERM: return Status::AccessDenied;
        default: return Status::IoError;
    }
}

}  // namespace

TextFile::~TextFile() { close(); }

TextFile::TextFile(TextFile&& other) noexcept { *this = std::move(other); }

TextFile& TextFile::operator=(TextFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        name_ = std::move(other.name_);
        buffer_ = std::move(other.buffer_);
        begin_ = std::exchange(other.begin_, 0);
        end_ = std::exchange(other.end_, 0);
        eof_ = std::exchange(other.eof_, false);
        // A line in buffer_ stays where it is (a moved vector keeps its storage); one in
        // longLine_ may not (a short string is copied), so it is taken anew.
        const bool inLongLine = !other.line_.empty() && other.line_.data() == other.longLine_.data();
        longLine_ = std::move(other.longLine_);
        line_ = inLongLine ? std::string_view{longLine_}.substr(0, other.line_.size()) : other.line_;
        other.line_ = {};
        length_ = std::exchange(other.length_, 0);
        lineNumber_ = std::exchange(other.lineNumber_, 0);
    }
    return *this;
}

Status TextFile::open(std::string_view path) {
    close();
    const std::string name{path};
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        return setStatus(openFailure(error), name, std::strerror(error));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return setStatus(Status::InvalidRequest, name, "a directory, not a text file");
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    fd_ = fd;
    name_ = name;
    buffer_.resize(kBufferSize);
    resetReading();
    return setStatus(Status::Ok);
}

std::uint64_t TextFile::size() const {
    struct stat info {};
    if (fd_ < 0) {
        setStatus(Status::InvalidRequest, {}, "no text file open");
        return 0;
    }
    if (::fstat(fd_, &info) != 0) {
        setStatus(Status::IoError, name_, std::strerror(errno));
        return 0;
    }
    setStatus(Status::Ok);
    return static_cast<std::uint64_t>(info.st_size);
}

void TextFile::resetReading() {
    begin_ = end_ = 0;
    eof_ = false;
    longLine_.clear();
    line_ = {};
    length_ = 0;
    lineNumber_ = 0;
}

Status TextFile::rewind() {
    if (fd_ < 0) return setStatus(Status::InvalidRequest, {}, "no text file open");
    if (::lseek(fd_, 0, SEEK_SET) < 0) return setStatus(Status::IoError, name_, std::strerror(errno));
    resetReading();
    return setStatus(Status::Ok);
}

bool TextFile::refill() {
    begin_ = end_ = 0;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
        if (n > 0) {
            end_ = static_cast<std::size_t>(n);
            return true;
        }
        if (n == 0) {
            eof_ = true;
            return true;
        }
        if (errno != EINTR) return false;
    }
}

Status TextFile::next() {
    if (fd_ < 0) return setStatus(Status::InvalidRequest, {}, "no text file open");
    if (begin_ == end_ && !eof_ && !refill()) return setStatus(Status::IoError, name_, std::strerror(errno));
    // Nearly every line lies whole in the buffer: one memchr finds it, and it is not copied.
    const char* start = buffer_.data() + begin_;
    if (const auto* lf = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_))) {
        const auto piece = static_cast<std::size_t>(lf - start);
        const std::size_t length = piece > 0 && start[piece - 1] == '\r' ? piece - 1 : piece;
        line_ = std::string_view{start, std::min(length, kMaxLineChars)};
        length_ = length;
        begin_ += piece + 1;
        ++lineNumber_;
        return setStatus(Status::Ok);
    }
    if (begin_ == end_) {  // end of file
        line_ = {};
        length_ = 0;
        return setStatus(Status::NoRecord, name_);
    }
    // The line goes on beyond the buffer, or is the last one and has no line end: it is put
    // together in longLine_. `spanned` counts its bytes, held there or skipped because the line
    // is too long; a line keeps at most one byte beyond the limit, so that a CR before the LF
    // can still go.
    longLine_.clear();
    std::size_t spanned = 0;
    bool lastWasCr = false;
    for (;;) {
        if (begin_ == end_ && !eof_ && !refill()) return setStatus(Status::IoError, name_, std::strerror(errno));
        if (begin_ == end_) {  // end of file
            line_ = std::string_view{longLine_}.substr(0, kMaxLineChars);
            length_ = spanned;
            ++lineNumber_;
            return setStatus(Status::Ok);
        }
        start = buffer_.data() + begin_;
        const std::size_t available = end_ - begin_;
        const auto* lf = static_cast<const char*>(std::memchr(start, '\n', available));
        const std::size_t piece = lf ? static_cast<std::size_t>(lf - start) : available;
        if (piece > 0) {
            const std::size_t room = kMaxLineChars + 1 - std::min(longLine_.size(), kMaxLineChars + 1);
            longLine_.append(start, std::min(piece, room));
            lastWasCr = start[piece - 1] == '\r';
        }
        spanned += piece;
        begin_ += piece;
        if (lf) {
            ++begin_;
            if (lastWasCr) --spanned;
            line_ = std::string_view{longLine_}.substr(0, std::min(spanned, kMaxLineChars));
            length_ = spanned;
            ++lineNumber_;
            return setStatus(Status::Ok);
        }
    }
}

void TextFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    name_.clear();
    buffer_ = {};
    resetReading();
}

}  // namespace zeb
