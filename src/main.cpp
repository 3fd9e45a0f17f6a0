// zebdict: start-up. With a command on the command line it runs that command; without one it is
// the interactive program on the dictionary files its storage choice names (`--data DIR` names
// the directory of the SQLite files).
#include <cstdio>

#include "commands/command_line.h"
#include "model/files.h"
#include "zebdict_menu.h"
#include "runtime/records/storage_choice.h"

int main(int argc, char** argv) {
    if (argc > 1) {
        const zeb::commands::CommandLineOutcome commandLine = zeb::commands::runCommandLine(argc, argv);
        if (!commandLine.startProgram) return commandLine.status;
    }
    zeb::StorageChoice storage = zeb::chooseStorage();
    if (!storage.driver) {
        std::fprintf(stderr, "zebdict: %s\n", storage.error.c_str());
        return 1;
    }
    InitRecordBuffers();
    bindDictionaryFiles(std::move(storage.driver));
    ProgramMain(zebdictMenu());
    return 0;
}
