#pragma once
// Where a report's bytes go: a file, a port's device, or a print command's standard input.
// Output is gathered and written in large pieces; the first failure sticks and is reported
// with a clear text.
#include <memory>
#include <string>
#include <string_view>

#include "runtime/core/status.h"
#include "runtime/reports/temp_file.h"

namespace zeb {

class OutputChannel {
public:
    virtual ~OutputChannel() = default;

    // How lines are written on this channel.
    bool utf8() const { return utf8_; }
    std::string_view lineEnd() const { return crlf_ ? "\r\n" : "\n"; }

    // Adds bytes; they are written once enough have gathered. Returns the sticky status.
    Status write(std::string_view bytes) {
        return writeWith([bytes](std::string& out) { out.append(bytes); });
    }
    // Adds what `fill` appends to the string it is given (the bytes gathered so far), so that a
    // caller composing its output writes it there at once instead of into a copy of its own.
    template <class Fill>
    Status writeWith(Fill&& fill) {
        if (failure_ != Status::Ok) return failure();
        fill(pending_);
        return pending_.size() >= kFlushSize ? flush() : Status::Ok;
    }
    // The first failure again (status and text), or Ok.
    Status failure() const;
    // Writes what is left and closes the channel, reporting every failure on the way.
    Status finish();
    // Closes without reporting, as when a report is left unfinished; a temporary file of the
    // report stays (the caller decides about it) unless writing it has already failed.
    virtual void abandon() = 0;

protected:
    OutputChannel(std::string name, bool utf8, bool crlf) : name_(std::move(name)), utf8_(utf8), crlf_(crlf) {}
    virtual Status writeOut(std::string_view bytes) = 0;  // all of it, or a failure
    virtual Status closeOut() = 0;
    const std::string& name() const { return name_; }
    // Records the failure with its text and leaves it as the status.
    Status fail(Status status, std::string detail);

private:
    static constexpr std::size_t kFlushSize = 64 * 1024;
    Status flush();

    std::string name_;
    bool utf8_;
    bool crlf_;
    std::string pending_;
    Status failure_ = Status::Ok;
    std::string failureDetail_;
};

// What a failed open or write of a file or device means, in words.
enum class Target { File, Device };
struct Failure {
    Status status;
    std::string detail;
};
Failure describeFailure(int error, Target target);

// A file named by the user: created or emptied. A name that is a symbolic link or anything but
// a regular file is refused (InvalidRequest) and left as it is.
std::unique_ptr<OutputChannel> openFileChannel(std::string_view fileName);
// A temporary report file made by createTempReportFile; removed again if the report fails.
std::unique_ptr<OutputChannel> openTempFileChannel(TempReportFile file);
// A port as portName() gives it, through its setting.
std::unique_ptr<OutputChannel> openPortChannel(std::string_view port);

}  // namespace zeb
