#include <string>

#include "runtime/core/status.h"
#include "runtime/text/strings.h"
#include "runtime/widgets/message_window.h"
#include "shell/message_dialogs.h"

namespace {
constexpr std::string_view kLineEnd = "\n\r";
}  // namespace

bool ReportFileError(std::string_view message) {
    const zeb::Status status = zeb::lastStatus();
    if (status == zeb::Status::Ok) return false;

    std::string text = "Cause: " + std::string{message} + std::string{kLineEnd};
    const std::string file{zeb::clip(zeb::errorFile())};
    if (!file.empty()) text = std::string{zeb::clip(text)} + "File : " + file + std::string{kLineEnd};
    text = std::string{zeb::clip(text)} + "Error: " + std::to_string(zeb::code(status)) + " - " + zeb::errorText() +
           std::string{kLineEnd};
    // Not cut: the window wraps a long cause (a server's message, a path) onto as many lines as
    // it takes, so that the user reads all of it.

    zeb::showMessageWindow(text);
    return true;
}
