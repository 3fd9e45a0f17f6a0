// The import of a 500-table SQLite schema (8 columns, a primary key, a composite index with a
// descending column and a unique index each: 500 structures, 4,000 elements, 1,500 keys) into a
// fresh project, against the work-list commits alone writing the same rows in the same
// transactions (one commit of the project's structures, then one of the elements and one of the
// keys of each structure), measured in the same run. The import adds reading the catalogue,
// the mapping of the names and types, and the holds on the project and on each structure. Every
// run is checked: all 500 structures added, every element and key in its file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "model/table_structure.h"
#include "commands/import_writer.h"
#include "commands/live_schema_sqlite.h"
#include "model/files.h"
#include "model/records.h"
#include "model/structure_children.h"
#include "model/work_list.h"
#include "model/work_list_file.h"
#include "bench_support.h"
#include "ratio_reporter.h"
#include "runtime/records/sqlite_driver.h"
#include "runtime/records/sqlite_handle.h"
#include "support/temp_dir.h"

namespace {

using namespace zeb::commands;
namespace model = zeb::model;

constexpr int kTables = 500;
constexpr int kRepetitions = 5;
constexpr double kProject = 1;

void failCheck(benchmark::State& state, const std::string& what) { zeb::bench::failCheck(state, "import_bench", what); }

// The live schema, made once.
struct ShopSchema {
    zeb::test::TempDir scratch;
    std::filesystem::path file = scratch / "shop.db";
    ShopSchema() {
        std::string sql = "BEGIN;";
        for (int n = 1; n <= kTables; ++n) {
            const std::string t = "table_" + std::to_string(n);
            sql += "CREATE TABLE " + t +
                   " (id INTEGER, name VARCHAR(40), amount NUMERIC(10,2), created TIMESTAMP, flag BOOLEAN,"
                   " note TEXT, qty SMALLINT, code VARCHAR(12), PRIMARY KEY (id));"
                   "CREATE INDEX " + t + "_name ON " + t + " (name, created DESC);"
                   "CREATE UNIQUE INDEX " + t + "_code ON " + t + " (code);";
        }
        sql += "COMMIT;";
        sqlite3* raw = nullptr;
        sqlite3_open(file.c_str(), &raw);
        zeb::SqliteDb db(raw);
        if (zeb::execute(raw, sql.c_str()) != SQLITE_OK) std::abort();
    }
};

ShopSchema& shop() {
    static ShopSchema s;
    return s;
}

// A fresh data directory with project 1, bound as the program's files.
struct DataDirectory {
    zeb::test::TempDir dir;
    DataDirectory() {
        bindDictionaryFiles(std::make_unique<zeb::SqliteDriver>(dir.path()));
        ProjectFile().create();
        ProjectFile().open(zeb::OpenMode::Shared);
        clearBuffers(ProjectFile());
        PRO.PROJECT_NO = kProject;
        setText(PRO.PROJECT_NAME, "Shop");
        if (ProjectFile().add() != zeb::Status::Ok) std::abort();
    }
    ~DataDirectory() { bindDictionaryFiles(std::make_unique<zeb::SqliteDriver>(dir.path())); }  // closed first
};

// The records an import writes, read back from a data directory it wrote: what the work-list
// commits alone write in the comparison.
struct ImportedRecords {
    std::vector<StructureBuffer> structures;
    std::vector<std::vector<ElementsBuffer>> elements;  // per structure, in structure order
    std::vector<std::vector<KeysIndxBuffer>> keys;
};

bool importShop(std::string& why) {
    model::Schema schema;
    if (!readSqliteSchema(shop().file, schema, why)) return false;
    std::vector<model::DictionaryStructure> structures;
    for (const model::SchemaTable& t : schema.tables) structures.push_back(*model::importTable(t, schema).structure);
    const ImportOutcome outcome = importStructures(kProject, structures, {});
    if (outcome.result != ImportOutcome::Result::Done) return why = outcome.error, false;
    for (const StructureOutcome& o : outcome.structures)
        if (o.result != StructureOutcome::Result::Added) return why = o.name + ": " + o.detail, false;
    return outcome.structures.size() == kTables || (why = "not every table was imported", false);
}

template <class Buffer>
std::vector<Buffer> childrenOf(zeb::RecordFile& file, int key, const Buffer& buffer) {
    std::vector<Buffer> out;
    const ChildFamily family = structureChildren(file, key, [] { return std::string(); });
    clearBuffers(file);
    family.copyParentKey();
    file.setAt(key);
    while (file.next() == zeb::Status::Ok && family.ofParent()) out.push_back(buffer);
    return out;
}

ImportedRecords& importedRecords() {
    static ImportedRecords records = [] {
        ImportedRecords r;
        DataDirectory data;
        std::string why;
        if (!importShop(why)) std::abort();
        clearBuffers(StructureFile());
        StructureFile().set(STR_STRUCTURE_KEY);
        while (StructureFile().next() == zeb::Status::Ok) r.structures.push_back(STR);
        for (const StructureBuffer& s : r.structures) {
            STR = s;
            r.elements.push_back(childrenOf(ElementsFile(), ELE_ELEMENT_KEY, ELE));
            r.keys.push_back(childrenOf(KeysIndxFile(), KIN_KEY_IDX_KEY, KIN));
        }
        return r;
    }();
    return records;
}

// Counts the records of `file`; -1 when it cannot be read.
long recordsOf(zeb::RecordFile& file) { return file.records(); }

bool checkWritten(benchmark::State& state) {
    const long structures = recordsOf(StructureFile()), elements = recordsOf(ElementsFile()), keys = recordsOf(KeysIndxFile());
    if (structures == kTables && elements == 8L * kTables && keys == 3L * kTables) return true;
    failCheck(state, "written " + std::to_string(structures) + " structures, " + std::to_string(elements) +
                         " elements, " + std::to_string(keys) + " keys");
    return false;
}

void Import500Tables(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto data = std::make_unique<DataDirectory>();
        state.ResumeTiming();

        std::string why;
        const bool imported = importShop(why);

        state.PauseTiming();
        if (!imported) failCheck(state, why);
        if (!imported || !checkWritten(state)) break;
        data.reset();
        state.ResumeTiming();
    }
}

// The catalogue reading and the mapping alone, to tell them from the writing.
void ReadAndMap500Tables(benchmark::State& state) {
    for (auto _ : state) {
        model::Schema schema;
        std::string why;
        if (!readSqliteSchema(shop().file, schema, why)) {
            failCheck(state, why);
            break;
        }
        std::size_t keys = 0;
        for (const model::SchemaTable& t : schema.tables) keys += model::importTable(t, schema).structure->keys.size();
        if (keys != 3 * kTables) {
            failCheck(state, "the catalogue gave " + std::to_string(keys) + " keys");
            break;
        }
    }
}

template <class Buffer>
CommitOutcome commitRecords(zeb::RecordFile& file, const ChildFamily& family, const std::vector<Buffer>& rows) {
    WorkList list(file.layout(), family.key, 0);
    for (Buffer b : rows) list.add("", buffersOf(b), "");
    return commitChildren(list, family, 2);
}

void WorkListCommitsOfTheSameRows(benchmark::State& state) {
    const ImportedRecords& records = importedRecords();
    for (auto _ : state) {
        state.PauseTiming();
        auto data = std::make_unique<DataDirectory>();
        for (zeb::RecordFile* f : {&StructureFile(), &ElementsFile(), &KeysIndxFile()}) {
            f->create();
            f->open(zeb::OpenMode::Shared);
        }
        state.ResumeTiming();

        const ChildFamily structures = projectStructures([] { return std::string(); });
        bool written = commitRecords(StructureFile(), structures, records.structures).result == CommitOutcome::Result::Written;
        for (std::size_t n = 0; written && n < records.structures.size(); ++n) {
            STR = records.structures[n];
            const auto none = [] { return std::string(); };
            written = commitRecords(ElementsFile(), structureChildren(ElementsFile(), ELE_ELEMENT_KEY, none), records.elements[n])
                              .result == CommitOutcome::Result::Written &&
                      commitRecords(KeysIndxFile(), structureChildren(KeysIndxFile(), KIN_KEY_IDX_KEY, none), records.keys[n])
                              .result == CommitOutcome::Result::Written;
        }

        state.PauseTiming();
        if (!written) failCheck(state, "a commit failed");
        if (!written || !checkWritten(state)) break;
        data.reset();
        state.ResumeTiming();
    }
}

}  // namespace

int main(int argc, char** argv) {
    importedRecords();  // made before the clock runs
    const auto add = [](const char* name, void (*fn)(benchmark::State&)) {
        benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions);
    };
    add("WorkListCommitsOfTheSameRows", WorkListCommitsOfTheSameRows);
    add("Import500Tables", Import500Tables);
    add("ReadAndMap500Tables", ReadAndMap500Tables);
    const std::string r = "/iterations:1/repeats:" + std::to_string(kRepetitions);
    zeb::bench::runWithComparisons(argc, argv,
                                   {{"import of 500 tables / work-list commits of the same rows",
                                     "Import500Tables" + r, "WorkListCommitsOfTheSameRows" + r, 1.5}});
    return zeb::bench::checksFailed() ? 1 : 0;
}
