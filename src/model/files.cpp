/*
 * Holds one process-wide set of record files and the driver that made them, in a static built on
 * first use. Each accessor goes through bound(), which binds the SQLite driver when none is set,
 * so code that wants another driver calls bindDictionaryFiles before the first access. The files
 * work on global record buffers, which InitRecordBuffers clears without touching the static.
 */
#include "model/files.h"

#include "runtime/records/sqlite_driver.h"

namespace {
struct DictionaryFiles {
    std::unique_ptr<zeb::RecordDriver> driver;
    std::unique_ptr<zeb::RecordFile> project, structure, elements, keysIndx, library;
};

DictionaryFiles& files() {
    static DictionaryFiles f;
    return f;
}

DictionaryFiles& bound() {
    DictionaryFiles& f = files();
    if (!f.driver) bindDictionaryFiles(std::make_unique<zeb::SqliteDriver>("."));
    return f;
}
}  // namespace

void bindDictionaryFiles(std::unique_ptr<zeb::RecordDriver> driver) {
    DictionaryFiles& f = files();
    f = DictionaryFiles{};  // closes the files of an earlier binding before the new ones open
    f.project = driver->bind(ProjectLayout, buffersOf(PRO));
    f.structure = driver->bind(StructureLayout, buffersOf(STR));
    f.elements = driver->bind(ElementsLayout, buffersOf(ELE));
    f.keysIndx = driver->bind(KeysIndxLayout, buffersOf(KIN));
    f.library = driver->bind(LibraryLayout, buffersOf(LIB));
    // Stored last: bound() takes a set driver as the sign that the files exist, so if a bind above
    // throws, the next accessor binds again.
    f.driver = std::move(driver);
}

zeb::RecordFile& ProjectFile() { return *bound().project; }
zeb::RecordFile& StructureFile() { return *bound().structure; }
zeb::RecordFile& ElementsFile() { return *bound().elements; }
zeb::RecordFile& KeysIndxFile() { return *bound().keysIndx; }
zeb::RecordFile& LibraryFile() { return *bound().library; }

void InitRecordBuffers() {
    // The buffers themselves, not the files: clearing must not bind or open anything.
    const zeb::RecordBuffers order[] = {buffersOf(ELE), buffersOf(KIN), buffersOf(LIB),
                                        buffersOf(PRO), buffersOf(STR)};
    // Runs parallel to order[]: the same index must stand for the same file in both.
    const zeb::RecordLayout* layouts[] = {&ElementsLayout, &KeysIndxLayout, &LibraryLayout,
                                          &ProjectLayout, &StructureLayout};
    for (int i = 0; i < 5; ++i) {
        zeb::clearRecord(*layouts[i], order[i].record);
        zeb::clearMemo(order[i].memo);
    }
}
