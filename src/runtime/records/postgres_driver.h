#pragma once
// The PostgreSQL storage driver: the five record files as five tables of one schema on a
// server that stations on several machines share. `conninfo` is a libpq connection string or
// URI; passwords come from libpq's own means (PGPASSWORD, the password file), and a connection
// string shown in a message has its password masked.
#include <memory>
#include <string>

#include "runtime/records/postgres_settings.h"
#include "runtime/records/record_file.h"

namespace zeb {

class PostgresDriver final : public RecordDriver {
public:
    explicit PostgresDriver(std::string conninfo, PostgresSettings settings = {});
    std::unique_ptr<RecordFile> bind(const RecordLayout& layout, RecordBuffers buffers) override;
    const std::string& conninfo() const { return conninfo_; }
    const PostgresSettings& settings() const { return settings_; }

private:
    std::string conninfo_;
    PostgresSettings settings_;
};

}  // namespace zeb
