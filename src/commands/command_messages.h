#pragma once
// What a command tells its user on standard error: one line "zebdict <command>: <text>" per
// message. Messages quote names from files and databases, so every line is printed through
// printable(): a hostile name cannot drive the terminal or forge lines of output.
#include <iosfwd>
#include <string>
#include <string_view>

namespace zeb::commands {

class CommandMessages {
public:
    // Messages of `zebdict <command>`, to standard error unless another stream is given.
    explicit CommandMessages(std::string command);
    CommandMessages(std::string command, std::ostream& to) : prefix_("zebdict " + std::move(command) + ": "), to_(&to) {}

    // Prints `line`; the line breaks a library's message ends with are left out.
    void operator()(std::string_view line) const;

    // Prints `reason` and returns `status`, for `return tell.fail(error, 2);`.
    int fail(std::string_view reason, int status) const {
        (*this)(reason);
        return status;
    }

private:
    std::string prefix_;
    std::ostream* to_;
};

}  // namespace zeb::commands
