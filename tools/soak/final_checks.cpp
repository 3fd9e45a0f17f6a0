/*
 * Goes over the five dictionary files in two passes that share one FileChecks: SQLite's own
 * integrity check of each database, then a walk in key order that holds and releases record after
 * record. A failure becomes a violation and the remaining files are still checked.
 */
#include "final_checks.h"

#include "support/station.h"

namespace zeb::soak {
namespace {

// Buffer must be the record type that belongs to layout. When the open or the first read fails,
// only this file is given up.
template <class Buffer>
void holdEvery(const std::filesystem::path& dir, const RecordLayout& layout, FileChecks& out) {
    const std::string name(layout.fileName);
    test::TestDriver driver{dir};
    test::Station<Buffer> s{driver, layout};
    if (const Status st = s->open(OpenMode::Shared); st != Status::Ok) {
        out.violations.push_back(name + ": a fresh station cannot open it: " + std::string(statusText(st)));
        return;
    }
    if (s->set(0) != Status::Ok) {
        out.violations.push_back(name + ": a fresh station cannot read it in key order");
        return;
    }
    while (s->next() == Status::Ok) {
        const std::string at = s->position();
        // A refused hold does not end the walk: of 10 records with 3 still held, 3 violations are
        // added and records grows by 7.
        if (const Status st = s->hold(0); st != Status::Ok) {
            out.violations.push_back(name + ": record " + at + " is still held (" + std::string(statusText(st)) + ")");
        } else {
            ++out.records;
        }
        s->release();
    }
    s->close();
}

}  // namespace

FileChecks checkFiles(const std::filesystem::path& dir) {
    FileChecks out;
    for (const RecordLayout* layout : {&ProjectLayout, &StructureLayout, &ElementsLayout, &KeysIndxLayout, &LibraryLayout}) {
        ++out.files;
        // The server keeps its own tables sound; a station cut off or killed cannot damage them.
        if (test::onPostgres()) continue;
        const std::string name = std::string(layout->fileName) + ".db";
        test::RawDb db{dir / name};
        const std::string integrity = db.scalar("PRAGMA integrity_check");
        if (integrity != "ok") out.violations.push_back(name + ": integrity_check says " + integrity);
    }
    // Buffer is a template argument, so the loop over layouts cannot choose it; a file added there
    // needs its own call here.
    holdEvery<ProjectBuffer>(dir, ProjectLayout, out);
    holdEvery<StructureBuffer>(dir, StructureLayout, out);
    holdEvery<ElementsBuffer>(dir, ElementsLayout, out);
    holdEvery<KeysIndxBuffer>(dir, KeysIndxLayout, out);
    holdEvery<LibraryBuffer>(dir, LibraryLayout, out);
    return out;
}

}  // namespace zeb::soak
