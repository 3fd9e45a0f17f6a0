#pragma once
// The SQLite storage driver: each record file is one database `<FILE>.db` in the driver's
// directory, holding one table named after the file, with a lock file `<FILE>.lck` beside it
// for opens and holds.
#include <filesystem>
#include <memory>

#include "runtime/records/record_file.h"
#include "runtime/records/sqlite_settings.h"

namespace zeb {

class SqliteDriver final : public RecordDriver {
public:
    explicit SqliteDriver(std::filesystem::path directory = ".", SqliteSettings settings = {});
    // The file needs nothing of the driver after it is made.
    std::unique_ptr<RecordFile> bind(const RecordLayout& layout, RecordBuffers buffers) override;
    const std::filesystem::path& directory() const { return directory_; }

private:
    std::filesystem::path directory_;
    SqliteSettings settings_;
};

}  // namespace zeb
