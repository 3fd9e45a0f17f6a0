#include "runtime/textfile/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace zeb {
namespace {

// Large reads keep the cost per line down to a few compares; a buffer that stays in the
// processor's cache (as wc's does) keeps copying and searching it cheap.
constexpr std::size_t kBufferSize = TextFile::kBlockBytes;
// The line ends found in a buffer: the place where each line's text ends, with kCrLf set
// when a CR stands there before the LF (the LF follows it). Knowing this beforehand keeps the
// reading of a line from looking at its bytes at all.
constexpr std::uint32_t kCrLf = 1u << 31;
static_assert(kBufferSize < kCrLf);

// Adds the line ends of a 32-byte block at `base`: `lf` has a bit for each LF, `crBefore` one
// for each byte that follows a CR.
[[gnu::always_inline]] inline std::size_t addLineEnds(std::uint32_t lf, std::uint32_t crBefore, std::size_t base,
                                                     std::uint32_t* out, std::size_t count) {
    for (; lf != 0; lf &= lf - 1) {
        const auto bit = static_cast<std::uint32_t>(__builtin_ctz(lf));
        const std::uint32_t cr = (crBefore >> bit) & 1;
        out[count++] = (static_cast<std::uint32_t>(base) + bit - cr) | (cr << 31);
    }
    return count;
}

// The bytes the blocks left: one at a time.
std::size_t addLineEndsOneByOne(const char* p, std::size_t from, std::size_t n, std::uint32_t* out, std::size_t count) {
    for (std::size_t i = from; i < n; ++i) {
        if (p[i] != '\n') continue;
        const bool cr = i > 0 && p[i - 1] == '\r';
        out[count++] = static_cast<std::uint32_t>(i - cr) | (cr ? kCrLf : 0);
    }
    return count;
}

// The line ends among the `n` bytes at `p`, in order; how many there are. Found 32 bytes at a
// time where the processor compares that many at once: looking for each line's end apart took
// most of the time of reading a file of short lines.
#if defined(__x86_64__)
[[gnu::target("avx2")]] std::size_t findLineEndsAvx2(const char* p, std::size_t n, std::uint32_t* out) {
    std::size_t count = 0;
    std::size_t i = 0;
    std::uint32_t crCarry = 0;  // a CR as the last byte of the block before
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    for (; i + 32 <= n; i += 32) {
        const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        const auto lfs = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, lf)));
        const auto crs = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, cr)));
        count = addLineEnds(lfs, crs << 1 | crCarry, i, out, count);
        crCarry = crs >> 31;
    }
    return addLineEndsOneByOne(p, i, n, out, count);
}
#endif

std::size_t findLineEnds(const char* p, std::size_t n, std::uint32_t* out) {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return findLineEndsAvx2(p, n, out);
#endif
#if defined(__SSE2__)
    std::size_t count = 0;
    std::size_t i = 0;
    std::uint32_t crCarry = 0;
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const auto masks = [](const char* at, __m128i of) {
        const auto low = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), of)));
        const auto high = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16)), of)));
        return low | high << 16;
    };
    for (; i + 32 <= n; i += 32) {
        const std::uint32_t crs = masks(p + i, cr);
        count = addLineEnds(masks(p + i, lf), crs << 1 | crCarry, i, out, count);
        crCarry = crs >> 31;
    }
    return addLineEndsOneByOne(p, i, n, out, count);
#else
    return addLineEndsOneByOne(p, 0, n, out, 0);
#endif
}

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
        lineEnds_ = std::move(other.lineEnds_);
        nextEnd_ = std::exchange(other.nextEnd_, 0);
        endCount_ = std::exchange(other.endCount_, 0);
        begin_ = std::exchange(other.begin_, 0);
        end_ = std::exchange(other.end_, 0);
        readOffset_ = std::exchange(other.readOffset_, 0);
        lineOffset_ = std::exchange(other.lineOffset_, 0);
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
    lineEnds_.resize(kBufferSize);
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
    nextEnd_ = endCount_ = 0;
    readOffset_ = lineOffset_ = 0;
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
    nextEnd_ = endCount_ = 0;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
        if (n > 0) {
            end_ = static_cast<std::size_t>(n);
            readOffset_ += end_;
            endCount_ = findLineEnds(buffer_.data(), end_, lineEnds_.data());
            return true;
        }
        if (n == 0) {
            eof_ = true;
            return true;
        }
        if (errno != EINTR) return false;
    }
}

Status TextFile::nextAcrossBuffer() {
    if (fd_ < 0) return setStatus(Status::InvalidRequest, {}, "no text file open");
    if (begin_ == end_ && !eof_ && !refill()) return setStatus(Status::IoError, name_, std::strerror(errno));
    if (nextEnd_ < endCount_) return next();  // a buffer read afresh
    const char* start = buffer_.data() + begin_;
    lineOffset_ = nextOffset();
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
            line_ = std::string_view{longLine_}.substr(0, kMaxLineBytes);
            length_ = spanned;
            ++lineNumber_;
            return setStatus(Status::Ok);
        }
        start = buffer_.data() + begin_;
        const std::size_t available = end_ - begin_;
        const char* lf = nullptr;
        if (nextEnd_ < endCount_) {
            const std::uint32_t end = lineEnds_[nextEnd_++];
            lf = buffer_.data() + (end & ~kCrLf) + (end >> 31);
        }
        const std::size_t piece = lf ? static_cast<std::size_t>(lf - start) : available;
        if (piece > 0) {
            const std::size_t room = kMaxLineBytes + 1 - std::min(longLine_.size(), kMaxLineBytes + 1);
            longLine_.append(start, std::min(piece, room));
            lastWasCr = start[piece - 1] == '\r';
        }
        spanned += piece;
        begin_ += piece;
        if (lf) {
            ++begin_;
            if (lastWasCr) --spanned;
            line_ = std::string_view{longLine_}.substr(0, std::min(spanned, kMaxLineBytes));
            length_ = spanned;
            ++lineNumber_;
            return setStatus(Status::Ok);
        }
    }
}

Status TextFile::indexLines(LineIndex& index, std::size_t shortLine, bool& longLine) {
    longLine = false;
    if (const Status s = next(); s != Status::Ok) return s;
    for (;;) {
        if (length_ > shortLine) {
            longLine = true;
            return setStatus(Status::Ok);
        }
        if (index.add(lineOffset_, nextOffset()) != Status::Ok) return Status::NoMemory;
        if (nextEnd_ == endCount_) return setStatus(Status::Ok);
        takeBufferedLine();
    }
}

Status TextFile::readLines(std::uint64_t begin, std::uint64_t end, std::size_t count, std::string& bytes,
                           std::vector<std::string_view>& lines) const {
    lines.clear();
    if (fd_ < 0) return setStatus(Status::InvalidRequest, {}, "no text file open");
    bytes.resize(end > begin ? static_cast<std::size_t>(end - begin) : 0);
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd_, bytes.data() + got, bytes.size() - got, static_cast<off_t>(begin + got));
        if (n == 0) break;  // the file has shrunk
        if (n < 0) {
            if (errno == EINTR) continue;
            return setStatus(Status::IoError, name_, std::strerror(errno));
        }
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    const char* start = bytes.data();
    const char* const stop = bytes.data() + got;
    while (lines.size() < count && start < stop) {
        const auto* lf = static_cast<const char*>(std::memchr(start, '\n', static_cast<std::size_t>(stop - start)));
        const auto piece = static_cast<std::size_t>((lf ? lf : stop) - start);
        const std::size_t length = lf ? withoutCr(start, piece) : piece;
        lines.emplace_back(start, std::min(length, kMaxLineBytes));
        start += piece + (lf ? 1 : 0);
    }
    return setStatus(Status::Ok);
}

void TextFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    name_.clear();
    buffer_ = {};
    lineEnds_ = {};
    resetReading();
}

}  // namespace zeb
