#pragma once
// A scratch data directory, bound as the program's five files and made the current directory
// (reports and commands name their files relative to it), with the record buffers set up.
#include <filesystem>
#include <memory>

#include "model/files.h"
#include "runtime/records/sqlite_driver.h"
#include "support/temp_dir.h"

namespace zeb::bench {

struct DataDirectory {
    zeb::test::TempDir scratch;
    const std::filesystem::path& dir = scratch.path();

    DataDirectory() {
        std::filesystem::current_path(dir);
        bindDictionaryFiles(std::make_unique<SqliteDriver>(dir));
        InitRecordBuffers();
    }
    // The program's files let go of the directory before it goes.
    ~DataDirectory() { bindDictionaryFiles(std::make_unique<SqliteDriver>(dir)); }
    DataDirectory(const DataDirectory&) = delete;
    DataDirectory& operator=(const DataDirectory&) = delete;
};

}  // namespace zeb::bench
