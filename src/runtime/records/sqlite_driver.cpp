/*
 * Makes a SQLite record file for each layout it is given, passing on the directory and settings
 * that this driver keeps.
 */
#include "runtime/records/sqlite_driver.h"

#include "runtime/records/sqlite_record_file.h"

namespace zeb {

SqliteDriver::SqliteDriver(std::filesystem::path directory, SqliteSettings settings)
    : directory_(std::move(directory)), settings_(std::move(settings)) {}

std::unique_ptr<RecordFile> SqliteDriver::bind(const RecordLayout& layout, RecordBuffers buffers) {
    return std::make_unique<SqliteRecordFile>(directory_, layout, buffers, settings_);
}

}  // namespace zeb
