/*
 * Turns a connection string from the command line into a record driver: an empty one is refused
 * here, any other goes to chooseServer, whose reason and driver are handed on.
 */
#include "commands/server_driver.h"

#include "runtime/records/storage_choice.h"

namespace zeb::commands {

std::unique_ptr<RecordDriver> serverDriver(const std::string& uri, std::string_view option, std::string& why) {
    if (uri.empty()) {
        why = "the URI of the server is empty";
        return nullptr;
    }
    StorageChoice choice = chooseServer(uri, "the URI of " + std::string(option));
    why = std::move(choice.error);
    return std::move(choice.driver);
}

}  // namespace zeb::commands
