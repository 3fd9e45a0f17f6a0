/*
 * Gives each record file its own copy of the connection string and settings; binding contacts no
 * server, as connecting waits until the file is used.
 */
#include "runtime/records/postgres_driver.h"

#include "runtime/records/postgres_record_file.h"

namespace zeb {

PostgresDriver::PostgresDriver(std::string conninfo, PostgresSettings settings)
    : conninfo_(std::move(conninfo)), settings_(std::move(settings)) {}

std::unique_ptr<RecordFile> PostgresDriver::bind(const RecordLayout& layout, RecordBuffers buffers) {
    return std::make_unique<PostgresRecordFile>(conninfo_, layout, buffers, settings_);
}

}  // namespace zeb
