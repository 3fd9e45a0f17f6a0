/*
 * Strips trailing line breaks before printable() sees the text, then writes the single newline
 * that ends the message and flushes the stream.
 */
#include "commands/command_messages.h"

#include <iostream>

#include "runtime/text/printable.h"

namespace zeb::commands {

CommandMessages::CommandMessages(std::string command) : CommandMessages(std::move(command), std::cerr) {}

void CommandMessages::operator()(std::string_view line) const {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    *to_ << prefix_ << printable(line) << '\n' << std::flush;
}

}  // namespace zeb::commands
