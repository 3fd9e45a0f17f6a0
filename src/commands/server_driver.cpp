#include "commands/server_driver.h"

#include <cstdlib>

#include "runtime/records/storage_choice.h"

namespace zeb::commands {

std::unique_ptr<RecordDriver> serverDriver(const std::string& uri, std::string& why) {
    if (uri.empty()) {
        why = "the URI of the server is empty";
        return nullptr;
    }
    // This process works on the server the command names, so it becomes the process's setting.
    ::setenv(kDatabaseSetting, uri.c_str(), 1);
    StorageChoice choice = chooseStorage();
    why = std::move(choice.error);
    return std::move(choice.driver);
}

}  // namespace zeb::commands
