#pragma once
// Report devices. The ports LPT1..LPT4 and COM1..COM4 map to devices through environment
// settings ZEB_LPT1..ZEB_LPT4 and ZEB_COM1..ZEB_COM4:
//   a device path            ZEB_LPT1=/dev/usb/lp0
//   a print command          ZEB_LPT1="|lp -d office"   (run with /bin/sh -c, the report on its
//                                                        standard input)
// Unset or empty, LPTn is /dev/lp(n-1) and COMn is /dev/ttyS(n-1). The settings are trusted
// configuration; a name typed by the user is a port only when it is one of those eight names
// (any case, blanks around it ignored) and otherwise always a file name, never run and never
// looked up here.
//
// What a port's device receives: code page 437 bytes and CR LF line ends, as a printer
// attached to the port expects; a print command gets UTF-8 text with LF line ends, as the
// system's print tools expect. A device path that names a regular file collects what is
// printed, each report added at its end.
#include <optional>
#include <string>
#include <string_view>

namespace zeb {

// The port's name in upper case ("LPT2" for " lpt2"), or nullopt when the name is no port.
std::optional<std::string> portName(std::string_view name);

struct PortSetting {
    enum class Kind { DevicePath, Command };
    Kind kind = Kind::DevicePath;
    std::string target;  // the device path, or the command without its "|"
};

// The device behind a port name as portName() gives it.
PortSetting portSetting(std::string_view port);

// A port is ready when its device can be opened for writing now without waiting (a missing
// device, one without permission, or a FIFO without a reader is not ready; nothing is
// created), or, for a print command, when the command's program is found (a path, or a name on
// PATH). The same test is printerReady() of runtime/system/system.h.
bool portReady(std::string_view port);

}  // namespace zeb
