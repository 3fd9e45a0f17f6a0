// zebdict: start-up. The data files are those of the current directory.
#include <memory>

#include "dictionary/files.h"
#include "runtime/records/sqlite_driver.h"
#include "shell/program.h"

int main() {
    InitRecordBuffers();
    bindDictionaryFiles(std::make_unique<zeb::SqliteDriver>("."));
    ProgramMain();
    return 0;
}
