// zebdict: start-up. The data files are those of the current directory.
#include <memory>

#include "dictionary/files.h"
#include "menu_table.h"
#include "runtime/records/sqlite_driver.h"

int main() {
    InitRecordBuffers();
    bindDictionaryFiles(std::make_unique<zeb::SqliteDriver>("."));
    ProgramMain(zebdictMenu());
    return 0;
}
