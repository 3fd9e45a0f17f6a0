#pragma once
// Reading a text file line by line, as the text viewer does. A text file is only ever opened
// for reading, so a report on a read-only medium or with a read-only mode can still be viewed.
//
// Lines end with LF or CR LF; a CR right before the LF is not part of the line, any other CR
// is. The last line needs no line end. A line is kept up to kMaxLineBytes bytes, room for
// kMaxLineChars characters of UTF-8 text, but length() always tells its true length in bytes,
// so a caller that refuses long lines sees them. Each line's place in the file (its byte offset)
// is told too, so that a caller can keep the places and read the lines again with readLines
// instead of keeping their text.
// Statuses through setStatus: FileNotFound, PathNotFound, AccessDenied, InvalidRequest (a
// directory, or no file open), NoRecord at the end of the file, IoError for a failed read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/status.h"
#include "runtime/textfile/line_index.h"

namespace zeb {

class TextFile {
public:
    static constexpr std::size_t kMaxLineChars = 255;
    // A UTF-8 character takes at most four bytes.
    static constexpr std::size_t kMaxLineBytes = 4 * kMaxLineChars;
    // The file is read this many bytes at a time (indexLines works a block at a time).
    static constexpr std::size_t kBlockBytes = 64 << 10;

    TextFile() = default;
    ~TextFile();
    TextFile(TextFile&& other) noexcept;
    TextFile& operator=(TextFile&& other) noexcept;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Opens the file read-only (closing any file open before) and positions it at its start.
    Status open(std::string_view path);
    bool isOpen() const { return fd_ >= 0; }
    const std::string& name() const { return name_; }

    // Size of the file in bytes now; 0 (with a status) when no file is open.
    std::uint64_t size() const;

    // Back to the first line.
    Status rewind();

    // Reads the next line. Ok, NoRecord after the last line, IoError. Inline for a line that
    // lies whole in the buffer, as nearly every line does: it runs for every line of a file.
    Status next() {
        if (nextEnd_ == endCount_) return nextAcrossBuffer();
        takeBufferedLine();
        return setStatus(Status::Ok);
    }

    // Reads on as next() does and adds each line to `index`, as far as the lines of the block
    // read from the file go, so that a caller looks around (keys, progress) once a block rather
    // than once a line. Stops early at a line longer than `shortLine` bytes: `longLine` is set
    // and that line is the current one, not added, for the caller to judge. Ok, NoRecord at the
    // end of the file, IoError, or NoMemory when the index is full (the current line not added).
    Status indexLines(LineIndex& index, std::size_t shortLine, bool& longLine);

    // The line just read: its first kMaxLineBytes bytes, without the line end. Valid until
    // the next call of next(), rewind(), open() or close().
    std::string_view line() const { return line_; }
    // The true length of the line just read, without the line end (may exceed kMaxLineBytes).
    std::size_t length() const { return length_; }
    // The line number of the line just read, counted from 1; 0 before the first line.
    std::uint64_t position() const { return lineNumber_; }
    // Where the line just read starts in the file, and where the line after it starts (its
    // line end included); both bytes from the start of the file.
    std::uint64_t lineOffset() const { return lineOffset_; }
    std::uint64_t nextOffset() const { return readOffset_ - end_ + begin_; }

    // Reads again `count` lines that begin at byte `begin`, the last one ending before byte
    // `end` (places next() told): `lines` gets them, cut as line() cuts them, pointing into
    // `bytes`. Fewer lines when the file has shrunk meanwhile. Leaves the reading of next()
    // where it was. Ok, IoError, InvalidRequest when no file is open.
    Status readLines(std::uint64_t begin, std::uint64_t end, std::size_t count, std::string& bytes,
                     std::vector<std::string_view>& lines) const;

    void close();

private:
    // The length of a line of `piece` bytes that ended with a LF: a CR before the LF is no
    // part of it.
    static std::size_t withoutCr(const char* start, std::size_t piece) {
        return piece > 0 && start[piece - 1] == '\r' ? piece - 1 : piece;
    }
    // The next line when the buffer holds no more line ends: the end of the file, or a line
    // that goes on beyond the buffer.
    Status nextAcrossBuffer();
    // The next line, which lies whole in the buffer.
    void takeBufferedLine() {
        lineOffset_ = nextOffset();
        const std::uint32_t end = lineEnds_[nextEnd_++];
        const std::size_t textEnd = end & 0x7fffffffu;
        const std::size_t length = textEnd - begin_;
        line_ = std::string_view{buffer_.data() + begin_, length < kMaxLineBytes ? length : kMaxLineBytes};
        length_ = length;
        begin_ = textEnd + 1 + (end >> 31);  // past the CR, if any, and the LF
        ++lineNumber_;
    }
    bool refill();
    void resetReading();

    int fd_ = -1;
    std::string name_;
    std::vector<char> buffer_;
    std::vector<std::uint32_t> lineEnds_;  // where the lines in buffer_ end (text_file.cpp)
    std::size_t nextEnd_ = 0;              // the first of them not yet taken
    std::size_t endCount_ = 0;
    std::size_t begin_ = 0;  // next unread byte in buffer_
    std::size_t end_ = 0;    // end of the valid bytes in buffer_
    std::uint64_t readOffset_ = 0;  // the file offset just after buffer_'s valid bytes
    std::uint64_t lineOffset_ = 0;
    bool eof_ = false;
    std::string longLine_;   // a line that spans two fills of the buffer
    std::string_view line_;
    std::size_t length_ = 0;
    std::uint64_t lineNumber_ = 0;
};

}  // namespace zeb
