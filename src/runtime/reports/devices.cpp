/*
 * Maps the port names LPT1 to LPT4 and COM1 to COM4 to a device path or a print command, and tells
 * whether a port can be used now. The name is brought to one spelling first, which then selects an
 * environment variable that overrides the default device. A command counts as ready when its
 * program is found, a device when it opens for writing; neither test prints anything.
 */
#include "runtime/reports/devices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include "runtime/system/system.h"
#include "runtime/text/strings.h"
#include "runtime/system/unique_fd.h"

namespace zeb {
namespace {

// The program a shell command starts: its first word, up to a blank or shell syntax.
std::string_view commandProgram(std::string_view command) {
    command = trim(command);
    // "lp -d x" gives "lp". A command that begins with a quote or a dollar sign gives an empty
    // word, which programFound answers with false.
    const auto end = command.find_first_of(" \t;|&<>()`$'\"");
    return command.substr(0, end);
}

bool isExecutableFile(const std::string& path) {
    // The test for a regular file matters because directories usually carry execute permission
    // too.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool programFound(std::string_view program) {
    if (program.empty()) return false;
    if (program.find('/') != std::string_view::npos) return isExecutableFile(std::string{program});
    std::string path = getEnv("PATH");
    if (path.empty()) path = "/usr/bin:/bin";
    std::string_view rest = path;
    for (;;) {
        const auto colon = rest.find(':');
        std::string_view dir = rest.substr(0, colon);
        // An empty entry in PATH means the current directory, as it does for the shell.
        if (dir.empty()) dir = ".";
        if (isExecutableFile(std::string{dir} + "/" + std::string{program})) return true;
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 1);
    }
}

}  // namespace

std::optional<std::string> portName(std::string_view name) {
    name = trim(name);
    // The length is tested first, so name[3] exists when it is read.
    if (name.size() != 4 || name[3] < '1' || name[3] > '4') return std::nullopt;
    std::string port;
    for (const char c : name) port += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (port.compare(0, 3, "LPT") != 0 && port.compare(0, 3, "COM") != 0) return std::nullopt;
    return port;
}

PortSetting portSetting(std::string_view port) {
    const std::string value = getEnv("ZEB_" + std::string{port});
    // A value of "|lp -d x" is the command "lp -d x"; without the bar the whole value is a path.
    if (!value.empty() && value.front() == '|') {
        return {PortSetting::Kind::Command, std::string{trim(std::string_view{value}.substr(1))}};
    }
    if (!value.empty()) return {PortSetting::Kind::DevicePath, value};
    // Ports count from 1 and devices from 0: LPT1 becomes /dev/lp0 and COM3 /dev/ttyS2. The port
    // must be in the form portName returns, upper case and not empty.
    const char unit = static_cast<char>(port.back() - 1);
    const std::string device = port.substr(0, 3) == "LPT" ? "/dev/lp" : "/dev/ttyS";
    return {PortSetting::Kind::DevicePath, device + unit};
}

bool portReady(std::string_view name) {
    const auto port = portName(name);
    if (!port) return false;
    const PortSetting setting = portSetting(*port);
    if (setting.kind == PortSetting::Kind::Command) return programFound(commandProgram(setting.target));
    // Non-blocking, so that a FIFO without a reader or a serial line without carrier answers
    // at once instead of hanging the program.
    const UniqueFd fd{::open(setting.target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    return static_cast<bool>(fd);
}

// The printer-ready test of the system services is the ports' test.
bool printerReady(std::string_view port) { return portReady(port); }

}  // namespace zeb
