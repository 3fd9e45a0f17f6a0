#include "runtime/reports/output_channel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/reports/command_channel.h"
#include "runtime/reports/devices.h"

namespace zeb {
namespace {

Status openFailed(int error, const std::string& what, Target target) {
    const Failure failure = describeFailure(error, target);
    return setStatus(failure.status, what, failure.detail);
}

class FdChannel : public OutputChannel {
public:
    // Files get the system's text; a port's device gets what a printer attached to it expects.
    FdChannel(std::string name, UniqueFd fd, Target target, bool removeOnFailure)
        : OutputChannel(std::move(name), target == Target::File, target == Target::Device),
          fd_(std::move(fd)),
          target_(target),
          removeOnFailure_(removeOnFailure) {}

    void abandon() override {
        fd_.reset();
        if (failed_) removeFile();
    }

protected:
    Status writeOut(std::string_view bytes) override {
        while (!bytes.empty()) {
            const ssize_t n = ::write(fd_.get(), bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return failed(n < 0 ? errno : ENOSPC);
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return Status::Ok;
    }

    Status closeOut() override {
        // close() is where some file systems report the last failed write.
        if (::close(fd_.release()) != 0 && errno != EINTR) return failed(errno);
        return Status::Ok;
    }

private:
    Status failed(int error) {
        Failure failure = describeFailure(error, target_);
        failed_ = true;
        fd_.reset();
        removeFile();
        return fail(failure.status, std::move(failure.detail));
    }
    void removeFile() {
        if (removeOnFailure_) ::unlink(name().c_str());
        removeOnFailure_ = false;
    }

    UniqueFd fd_;
    Target target_;
    bool removeOnFailure_;
    bool failed_ = false;
};

// Opened without waiting, so that a FIFO without a reader or a serial line without carrier
// fails at once; writes then wait as a printer makes them wait.
UniqueFd openForWriting(const std::string& path, int flags, mode_t mode = 0) {
    UniqueFd fd{::open(path.c_str(), flags | O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode)};
    if (fd) {
        const int current = ::fcntl(fd.get(), F_GETFL);
        ::fcntl(fd.get(), F_SETFL, current & ~O_NONBLOCK);
    }
    return fd;
}

}  // namespace

Failure describeFailure(int error, Target target) {
    if (target == Target::Device) {
        switch (error) {
            case ENOENT: return {Status::FileNotFound, "no such device"};
            case EACCES:
            case EPERM: return {Status::AccessDenied, "no permission to use the device"};
            default: break;
        }
    }
    if (target == Target::File) {
        switch (error) {
            case ELOOP: return {Status::InvalidRequest, "that is a symbolic link"};
            case ENXIO: return {Status::InvalidRequest, "that is not a regular file"};  // a FIFO or device
            default: break;
        }
    }
    switch (error) {
        case ENOENT: return {Status::PathNotFound, "the directory does not exist"};
        case ENOTDIR: return {Status::PathNotFound, "a part of the path is not a directory"};
        case EACCES:
        case EPERM: return {Status::AccessDenied, "no permission to write there"};
        case EROFS: return {Status::AccessDenied, "the disk is read-only"};
        case EISDIR: return {Status::InvalidRequest, "that is a directory"};
        case ENOSPC:
        case EDQUOT: return {Status::IoError, "the disk is full"};
        case ENXIO: return {Status::IoError, "the device is not ready"};
        default: return {Status::IoError, std::strerror(error)};
    }
}

Status OutputChannel::fail(Status status, std::string detail) {
    if (failure_ == Status::Ok) {
        failure_ = status;
        failureDetail_ = std::move(detail);
    }
    return failure();
}

Status OutputChannel::failure() const {
    if (failure_ == Status::Ok) return Status::Ok;
    return setStatus(failure_, name_, failureDetail_);
}

Status OutputChannel::flush() {
    if (failure_ == Status::Ok && !pending_.empty()) writeOut(pending_);
    pending_.clear();
    return failure();
}

Status OutputChannel::finish() {
    if (flush() != Status::Ok) {
        abandon();
        return failure();
    }
    if (closeOut() != Status::Ok) return failure();
    return setStatus(Status::Ok);
}

std::unique_ptr<OutputChannel> openFileChannel(std::string_view fileName) {
    const std::string name{fileName};
    // The directory may be shared with others, so the name is not trusted: a symbolic link
    // planted under it is not followed, only a regular file is written, and an existing file
    // is emptied only once it is open and known to be one.
    UniqueFd fd = openForWriting(name, O_CREAT | O_NOFOLLOW, 0644);
    if (!fd) {
        openFailed(errno, name, Target::File);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        openFailed(errno, name, Target::File);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        setStatus(Status::InvalidRequest, name, "that is not a regular file");
        return nullptr;
    }
    if (::ftruncate(fd.get(), 0) != 0) {
        openFailed(errno, name, Target::File);
        return nullptr;
    }
    return std::make_unique<FdChannel>(name, std::move(fd), Target::File, false);
}

std::unique_ptr<OutputChannel> openTempFileChannel(TempReportFile file) {
    return std::make_unique<FdChannel>(std::move(file.path), std::move(file.fd), Target::File, true);
}

std::unique_ptr<OutputChannel> openPortChannel(std::string_view port) {
    const PortSetting setting = portSetting(port);
    if (setting.kind == PortSetting::Kind::Command) return openCommandChannel(port, setting.target);
    // A regular file standing in for the printer collects the reports like paper in a tray.
    UniqueFd fd = openForWriting(setting.target, O_APPEND);
    const std::string what = std::string{port} + " (" + setting.target + ")";
    if (!fd) {
        openFailed(errno, what, Target::Device);
        return nullptr;
    }
    return std::make_unique<FdChannel>(what, std::move(fd), Target::Device, false);
}

}  // namespace zeb
