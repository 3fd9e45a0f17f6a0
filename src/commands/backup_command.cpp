/*
 * Registers the backup subcommand and carries it out. The storage is chosen first and must turn
 * out to be SQLite, since the copy works on a directory of files; that directory and the file
 * names of the dictionary layouts then go to backupDatabases. Its outcome becomes the printed
 * lines and the exit status.
 */
#include "commands/commands.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "commands/command_messages.h"
#include "model/records.h"
#include "runtime/records/sqlite_backup.h"
#include "runtime/records/sqlite_driver.h"
#include "runtime/records/storage_choice.h"

namespace zeb::commands {
namespace {

int runBackup(const std::string& target) {
    StorageChoice storage = chooseStorage();
    const CommandMessages tell{"backup"};
    if (!storage.driver) return tell.fail(storage.error, 2);
    const auto* sqlite = dynamic_cast<const SqliteDriver*>(storage.driver.get());
    if (!sqlite)
        return tell.fail("the dictionary is kept on a database server; back up its schema with pg_dump instead", 2);
    std::vector<std::string> names;
    for (const RecordLayout* layout : dictionaryLayouts()) names.emplace_back(layout->fileName);
    const BackupOutcome out = backupDatabases(sqlite->directory(), names, target);
    // Denied access and a path not found count as file errors and give 2; other failures give 1.
    if (out.status != Status::Ok)
        return tell.fail(out.detail, out.status == Status::AccessDenied || out.status == Status::PathNotFound ? 2 : 1);
    for (const std::string& name : out.copied) std::printf("copied %s\n", name.c_str());
    for (const std::string& name : out.missing) std::printf("%s is not there yet: nothing to copy\n", name.c_str());
    return 0;
}

}  // namespace

void addBackupCommand(CLI::App& app, int& status) {
    CLI::App* command = app.add_subcommand(
        "backup", "Copies the five data files of the current directory into DIR, consistently, while other stations work.");
    // The callback runs during parsing, after this function has returned, so the lambda shares
    // ownership of the string; `status` is only referenced and must outlive the parse.
    auto target = std::make_shared<std::string>();
    command->add_option("DIR", *target, "A directory without data files (made when missing); it opens as a data directory")
        ->required();
    command->callback([target, &status] { status = runBackup(*target); });
}

}  // namespace zeb::commands
