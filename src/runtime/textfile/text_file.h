#pragma once
// Reading a text file line by line, as the text viewer does. A text file is only ever opened
// for reading, so a report on a read-only medium or with a read-only mode can still be viewed.
//
// Lines end with LF or CR LF; a CR right before the LF is not part of the line, any other CR
// is. The last line needs no line end. A line is kept up to kMaxLineChars characters, but
// length() always tells its true length, so a caller that refuses long lines sees them.
// Statuses through setStatus: FileNotFound, PathNotFound, AccessDenied, InvalidRequest (a
// directory, or no file open), NoRecord at the end of the file, IoError for a failed read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/status.h"

namespace zeb {

class TextFile {
public:
    static constexpr std::size_t kMaxLineChars = 255;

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

    // Reads the next line. Ok, NoRecord after the last line, IoError.
    Status next();

    // The line just read: its first kMaxLineChars characters, without the line end. Valid until
    // the next call of next(), rewind(), open() or close().
    std::string_view line() const { return line_; }
    // The true length of the line just read, without the line end (may exceed kMaxLineChars).
    std::size_t length() const { return length_; }
    // The line number of the line just read, counted from 1; 0 before the first line.
    std::uint64_t position() const { return lineNumber_; }

    void close();

private:
    bool refill();
    void resetReading();

    int fd_ = -1;
    std::string name_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;  // next unread byte in buffer_
    std::size_t end_ = 0;    // end of the valid bytes in buffer_
    bool eof_ = false;
    std::string longLine_;   // a line that spans two fills of the buffer
    std::string_view line_;
    std::size_t length_ = 0;
    std::uint64_t lineNumber_ = 0;
};

}  // namespace zeb
