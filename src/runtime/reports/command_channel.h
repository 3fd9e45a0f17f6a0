#pragma once
// A print command run for a port, with the report on its standard input.
#include <memory>
#include <string_view>

#include "runtime/reports/output_channel.h"

namespace zeb {

// Starts `command` with /bin/sh -c. Its standard output is discarded (print tools announce
// their job there, which would scribble over the screen); its error output is kept so that a
// failure can be told in words. nullptr with a status when it cannot be started.
std::unique_ptr<OutputChannel> openCommandChannel(std::string_view port, std::string_view command);

}  // namespace zeb
