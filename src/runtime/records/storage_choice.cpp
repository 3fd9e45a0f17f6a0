/*
 * Picks the storage driver from the environment: SQLite in the data directory when no database is
 * set, otherwise PostgreSQL. The result holds either a driver or a null one with a message for the
 * user. The data directory is shared by the whole process, so setDataDirectory must run before
 * chooseStorage to count in its choice.
 */
#include "runtime/records/storage_choice.h"

#include <libpq-fe.h>

#include <cstdlib>

#include "runtime/records/network_drive.h"
#include "runtime/records/postgres_connection.h"
#include "runtime/records/postgres_driver.h"
#include "runtime/records/sqlite_driver.h"

namespace zeb {
namespace {

std::filesystem::path& dataDirectoryValue() {
    // Made at first use, so it is ready whichever caller comes first.
    static std::filesystem::path directory = ".";
    return directory;
}

std::string setting(const char* name) {
    // An unset variable and an empty one both give an empty string.
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string{};
}

}  // namespace

StorageChoice chooseStorage() {
    const std::string database = setting(kDatabaseSetting);
    if (database.empty()) {
        // Told at the start, before the screen, rather than at the first file the user opens.
        if (refuseNetworkDrive(dataDirectory(), "") != Status::Ok) return {nullptr, errorText()};
        return {std::make_unique<SqliteDriver>(dataDirectory()), {}};
    }
    return chooseServer(database, kDatabaseSetting);
}

StorageChoice chooseServer(const std::string& database, std::string_view origin) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(database.c_str(), &error);
    if (!options) {
        // libpq's message may quote the string, and so a password in it: it is not shown.
        PQfreemem(error);
        return {nullptr, std::string(origin) + " is not a PostgreSQL connection string or URI: " +
                             maskedConninfo(database)};
    }
    // Only the form of the string was checked, without connecting; the driver gets the string
    // itself.
    PQconninfoFree(options);

    PostgresSettings settings;
    if (const std::string schema = setting(kSchemaSetting); !schema.empty()) {
        // PostgreSQL cuts names to 63 bytes by default. Bytes count, not letters: 32 two-byte
        // letters make 64 and are refused.
        if (schema.size() > 63)
            return {nullptr, std::string(kSchemaSetting) + " names a schema longer than 63 bytes: " + schema};
        settings.schema = schema;
    }
    return {std::make_unique<PostgresDriver>(database, std::move(settings)), {}};
}

void setDataDirectory(std::filesystem::path directory) { dataDirectoryValue() = std::move(directory); }

const std::filesystem::path& dataDirectory() { return dataDirectoryValue(); }

}  // namespace zeb
