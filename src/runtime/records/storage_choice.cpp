#include "runtime/records/storage_choice.h"

#include "runtime/records/sqlite_driver.h"

namespace zeb {

StorageChoice chooseStorage() { return {std::make_unique<SqliteDriver>("."), {}}; }

}  // namespace zeb
