// The work lists of two child families, each against a raw SQLite SELECT of the same rows in the
// same order (and the load's reads alone, to tell the reading from the building of the list),
// and their commits, which read the parent's children again and write only what changed, with
// one child changed and with none:
//   - a project with 10,000 structures, in a STRUCTURE file that also holds other projects'
//     structures, added among the parent's;
//   - a structure with 5,000 elements, in an ELEMENTS file that also holds the elements of other
//     structures of its project and of other projects, added in key order as a usual file is,
//     through the element family the element form uses.
// The commits are checked as another connection sees them: one changed child is exactly one
// delete and one add, an unchanged list writes no row. The files are written with their usual
// durability (WAL, synchronous=FULL).
// Then the element list of a structure with 1,000, 10,000 and 100,000 elements as the user opens
// it, in a fresh process, against the sqlite3 shell selecting the same rows; and the same loads
// in this process against the raw SELECT, with the cost and the memory per element.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/files.h"
#include "model/records.h"
#include "model/work_list.h"
#include "model/work_list_file.h"
#include "elements/element_family.h"
#include "structures/structure_family.h"
#include "bench_support.h"
#include "ratio_reporter.h"
#include "support/temp_dir.h"
#include "runtime/core/field.h"
#include "runtime/records/sqlite_driver.h"

namespace {

void failCheck(benchmark::State& state, const std::string& what) { zeb::bench::failCheck(state, "work_list_bench", what); }

void copyText(sqlite3_stmt* st, int col, char* out, std::size_t size) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    const std::size_t n = std::min(size, static_cast<std::size_t>(sqlite3_column_bytes(st, col)));
    if (n > 0) std::memcpy(out, p, n);
    std::memset(out + n, ' ', size - n);
}

std::string trimmed(std::string_view field) {
    while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
    return std::string(field);
}

// Text of `length` characters or so, made of `sentence` repeated.
std::string textOf(const std::string& start, const char* sentence, std::size_t length) {
    std::string out = start;
    while (out.size() < length) out += sentence;
    return out;
}

// 12345 as "12,345".
std::string withThousands(int n) {
    const std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Flips `field` between two texts, so that every commit changes it again.
template <std::size_t N>
void flipText(char (&field)[N]) {
    static const std::string flip[] = {"Changed by the benchmark", "Changed back by the benchmark"};
    setText(field, text(field).starts_with(flip[0]) ? flip[1] : flip[0]);
}

// ---- the families -------------------------------------------------------------------------------
//
// Each family gives: its layout and key, its list's line size and headings, a Station (the child
// file and the ChildFamily as the family's form configures them), how the file is filled, the
// raw SELECT of the parent's children and how a row is read into a buffer, the SQL that finds the
// record id of a child by name, and the change the one-change commit makes.

// A project's structures.
struct Structures {
    using Buffer = StructureBuffer;
    static constexpr const char* kName = "Structures";
    static constexpr const char* kLabel = "10,000 structures";
    static constexpr int kChildren = 10000;
    static constexpr double kParent = 5;
    // The other projects' structures, added among the parent's: one after every kOtherEvery.
    static constexpr double kOtherProjects[] = {1, 3, 7, 9};
    static constexpr int kOtherEvery = 4;
    static constexpr std::size_t kLineSize = kStructureLineSize;
    static const zeb::RecordLayout& layout() { return StructureLayout; }
    static constexpr int kKey = STR_STRUCTURE_KEY;
    static std::vector<std::string> headings() { return structureHeadings(); }

    static std::string childName(int n) {
        char name[32];
        std::snprintf(name, sizeof name, "Structure %05d", n);
        return name;
    }

    static void fill(Buffer& b, double project, int n) {
        zeb::clearRecord(StructureLayout, buffersOf(b).record);
        zeb::clearMemo(buffersOf(b).memo);
        static const char* const kCategories[] = {"Table", " Screen", " file", " local", " global"};
        b.PROJECT_NO = project;
        setText(b.STRUCTURE, childName(n));
        setText(b.DESCRIPTION, "What structure " + std::to_string(n) + " holds");
        setText(b.CATEGORY, kCategories[n % 5]);
        b.STATUS = static_cast<std::uint8_t>(n % 2);
        if (n % 4 != 0)
            setText(b.NARRATIVE, textOf("Narrative of structure " + std::to_string(n) + ": ",
                                        "where it is used and why. ", 60 + (n * 37) % 500));
    }

    static void populate(zeb::RecordFile& file, Buffer& b) {
        int others = 0;
        for (int n = 1; n <= kChildren; ++n) {
            fill(b, kParent, n);
            if (file.add() != zeb::Status::Ok) std::abort();
            if (n % kOtherEvery == 0) {
                fill(b, kOtherProjects[others % 4], others / 4 + 1);
                ++others;
                if (file.add() != zeb::Status::Ok) std::abort();
            }
        }
    }

    // The dictionary files on the directory, the parent project in the PROJECT buffer, and the
    // structure family on them, as the structure list uses it.
    class Station {
    public:
        explicit Station(const std::filesystem::path& dir) {
            bindDictionaryFiles(std::make_unique<zeb::SqliteDriver>(dir));
            zeb::clearBuffers(ProjectFile());
            PRO.PROJECT_NO = kParent;
            family_ = structureFamily();
        }
        zeb::RecordFile& file() { return StructureFile(); }
        const ChildFamily& family() const { return family_; }
        // The structure list's line for `b`, made in the STRUCTURE buffer.
        std::string line(const Buffer& b) const {
            STR = b;
            return structureLine();
        }

    private:
        ChildFamily family_;
    };

    static constexpr const char* kRawSelect =
        "SELECT RECORD_ID, PROJECT_NO, STRUCTURE, DESCRIPTION, CATEGORY, STATUS, NARRATIVE FROM STRUCTURE "
        "WHERE PROJECT_NO = ?1 ORDER BY PROJECT_NO, STRUCTURE, RECORD_ID";
    static void bindParent(sqlite3_stmt* st) { sqlite3_bind_double(st, 1, kParent); }
    static void readRow(sqlite3_stmt* st, Buffer& b) {
        b.PROJECT_NO = sqlite3_column_double(st, 1);
        copyText(st, 2, b.STRUCTURE, sizeof b.STRUCTURE);
        copyText(st, 3, b.DESCRIPTION, sizeof b.DESCRIPTION);
        copyText(st, 4, b.CATEGORY, sizeof b.CATEGORY);
        b.STATUS = static_cast<std::uint8_t>(sqlite3_column_int(st, 5));
        copyText(st, 6, b.NARRATIVE, sizeof b.NARRATIVE);
    }

    static std::string idOfSql(const Buffer& child) {
        return "SELECT RECORD_ID FROM STRUCTURE WHERE PROJECT_NO = 5 AND STRUCTURE = '" +
               trimmed(text(child.STRUCTURE)) + "'";
    }
    static void change(Buffer& b) { flipText(b.DESCRIPTION); }
};

// The elements of a structure with `Children` elements, through the element family on the
// dictionary files.
template <int Children>
struct ElementsOf {
    using Buffer = ElementsBuffer;
    static inline const std::string kName = "Elements/" + std::to_string(Children);
    static inline const std::string kLabel = withThousands(Children) + " elements";
    static constexpr int kChildren = Children;
    static constexpr double kParentProject = 5;
    static constexpr const char* kParentStructure = "Orders";
    static constexpr std::size_t kLineSize = kElementLineSize;
    static const zeb::RecordLayout& layout() { return ElementsLayout; }
    static constexpr int kKey = ELE_ELEMENT_KEY;
    static std::vector<std::string> headings() { return elementHeadings(); }

    // The structures of the file in key order, with their numbers of elements.
    struct Parent {
        double project;
        const char* structure;
        int elements;
    };
    static constexpr Parent kParents[] = {
        {1, "Customers", 600}, {1, "Orders", 900},          {5, "Customers", 1200}, {5, "Order", 400},
        {5, "Orders", kChildren}, {5, "Orders archive", 1500}, {5, "Parts", 700},     {7, "Orders", 900},
    };

    static void fill(Buffer& b, const Parent& p, const std::string& name, int n) {
        zeb::clearRecord(ElementsLayout, buffersOf(b).record);
        zeb::clearMemo(buffersOf(b).memo);
        static const struct {
            const char* datatype;
            const char* format;
            double length;
        } kTypes[] = {{"Alphanumeric", "@s20", 20}, {"Numeric", "@n9.2", 9.2},   {"Date", "@d1", 4},
                      {"Lookup", "@s30", 30},      {"Currency", "@n$12.2", 12.2}, {"Time", "@t1", 4}};
        const auto& type = kTypes[n % 6];
        b.PROJECT_NO = p.project;
        setText(b.STRUCTURE, p.structure);
        setText(b.ELEMENT, name);
        setText(b.DESCRIPTION, "The " + name + " of the " + std::string(p.structure) + " record");
        b.FIELDUSED = static_cast<std::uint8_t>(n % 3 != 0);
        setText(b.DATATYPE, type.datatype);
        setText(b.FORMAT, type.format);
        b.LENGTH = type.length;
        if (n % 2 == 0) setText(b.USE, "Shown on the " + std::string(p.structure) + " screen and report");
        b.COLUMN = 1 + (n * 7) % 120;
        setText(b.RULES_TEXT, textOf("", "Must be filled in before the record is saved. ", (n * 53) % 255));
        if (n % 3 == 0)
            setText(b.COMMENTS, textOf("Comment on " + name + ": ", "where the value comes from. ", 40 + (n * 31) % 560));
    }

    // Element names as a dictionary holds them, in key order.
    static std::vector<std::string> namesOf(int count) {
        static const char* const kStems[] = {"AMOUNT", "CODE", "DATE", "NAME", "NUMBER", "QTY", "STATUS", "TEXT"};
        std::vector<std::string> names;
        for (int n = 1; n <= count; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "%s_%05d", kStems[n % 8], n);
            names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    static void populate(zeb::RecordFile& file, Buffer& b) {
        for (const Parent& p : kParents) {
            int n = 0;
            for (const std::string& name : namesOf(p.elements)) {
                fill(b, p, name, ++n);
                if (file.add() != zeb::Status::Ok) std::abort();
            }
        }
    }

    // The dictionary files on the directory, the parent structure in the STRUCTURE buffer, and
    // the element family on them.
    class Station {
    public:
        explicit Station(const std::filesystem::path& dir) {
            bindDictionaryFiles(std::make_unique<zeb::SqliteDriver>(dir));
            zeb::clearBuffers(StructureFile());
            STR.PROJECT_NO = kParentProject;
            setText(STR.STRUCTURE, kParentStructure);
            family_ = elementFamily();
        }
        zeb::RecordFile& file() { return ElementsFile(); }
        const ChildFamily& family() const { return family_; }
        // The element list's line for `b`, made in the ELEMENTS buffer.
        std::string line(const Buffer& b) const {
            ELE = b;
            return elementLine();
        }

    private:
        ChildFamily family_;
    };

    static constexpr const char* kRawSelect =
        "SELECT RECORD_ID, PROJECT_NO, STRUCTURE, ELEMENT, DESCRIPTION, FIELDUSED, DATATYPE, FORMAT, LENGTH, "
        "\"USE\", \"COLUMN\", RULES_TEXT, COMMENTS FROM ELEMENTS WHERE PROJECT_NO = ?1 AND STRUCTURE = ?2 "
        "ORDER BY PROJECT_NO, STRUCTURE, ELEMENT, RECORD_ID";
    static void bindParent(sqlite3_stmt* st) {
        sqlite3_bind_double(st, 1, kParentProject);
        sqlite3_bind_text(st, 2, kParentStructure, -1, SQLITE_STATIC);
    }
    static void readRow(sqlite3_stmt* st, Buffer& b) {
        b.PROJECT_NO = sqlite3_column_double(st, 1);
        copyText(st, 2, b.STRUCTURE, sizeof b.STRUCTURE);
        copyText(st, 3, b.ELEMENT, sizeof b.ELEMENT);
        copyText(st, 4, b.DESCRIPTION, sizeof b.DESCRIPTION);
        b.FIELDUSED = static_cast<std::uint8_t>(sqlite3_column_int(st, 5));
        copyText(st, 6, b.DATATYPE, sizeof b.DATATYPE);
        copyText(st, 7, b.FORMAT, sizeof b.FORMAT);
        b.LENGTH = sqlite3_column_double(st, 8);
        copyText(st, 9, b.USE, sizeof b.USE);
        b.COLUMN = sqlite3_column_double(st, 10);
        copyText(st, 11, b.RULES_TEXT, sizeof b.RULES_TEXT);
        copyText(st, 12, b.COMMENTS, sizeof b.COMMENTS);
    }

    static std::string idOfSql(const Buffer& child) {
        return "SELECT RECORD_ID FROM ELEMENTS WHERE PROJECT_NO = 5 AND STRUCTURE = 'Orders' AND ELEMENT = '" +
               trimmed(text(child.ELEMENT)) + "'";
    }
    static void change(Buffer& b) { flipText(b.DESCRIPTION); }
};

// A scratch directory holding the family's file, removed at the end.
template <class F>
struct ChildDatabase {
    zeb::test::TempDir scratch;
    const std::filesystem::path& dir = scratch.path();

    ChildDatabase() {
        zeb::SqliteDriver driver{dir};
        auto buf = std::make_unique<typename F::Buffer>();
        auto file = driver.bind(F::layout(), buffersOf(*buf));
        if (file->create() != zeb::Status::Ok || file->open(zeb::OpenMode::Shared) != zeb::Status::Ok ||
            file->beginTransaction(5) != zeb::Status::Ok)
            std::abort();
        F::populate(*file, *buf);
        if (file->commit() != zeb::Status::Ok) std::abort();
    }
    std::filesystem::path path() const { return dir / (std::string(F::layout().fileName) + ".db"); }
};

template <class F>
ChildDatabase<F>& database() {
    static ChildDatabase<F> db;
    return db;
}

// A station's child file and the parent's children.
template <class F>
struct Station {
    typename F::Station station{database<F>().dir};

    Station() {
        if (station.file().open(zeb::OpenMode::Shared) != zeb::Status::Ok) std::abort();
    }

    // A new list of the parent's children; false when it is not complete.
    bool load(std::unique_ptr<WorkList>& list) {
        list = std::make_unique<WorkList>(F::layout(), F::kKey, F::kLineSize);
        for (const std::string& heading : F::headings()) list->addHeading(heading);
        return loadChildren(*list, station.family()) == zeb::Status::Ok &&
               list->entries() == list->headings() + F::kChildren;
    }
};

// Another station's raw connection, to see what a commit wrote.
template <class F>
struct Observer {
    sqlite3* db = nullptr;
    const std::string table{F::layout().fileName};
    Observer() { sqlite3_open_v2(database<F>().path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr); }
    ~Observer() { sqlite3_close_v2(db); }
    long long number(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        long long n = -1;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return n;
    }
    long long dataVersion() { return number("PRAGMA data_version"); }
    long long lastId() { return number("SELECT seq FROM sqlite_sequence WHERE name = '" + table + "'"); }
    long long rows() { return number("SELECT count(*) FROM " + table); }
    long long idOf(const typename F::Buffer& child) { return number(F::idOfSql(child)); }
};

// ---- loading ------------------------------------------------------------------------------------

// Each load makes a new list as a form opening does; the time per child shows how the cost grows
// with the list, and the bytes of its entries how its memory does.
template <class F>
void LoadWorkList(benchmark::State& state) {
    Station<F> station;
    std::unique_ptr<WorkList> list;
    for (auto _ : state) {
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
        if (!station.load(list)) {
            failCheck(state, "the work list did not load the parent's " + std::to_string(F::kChildren) + " children");
            break;
        }
    }
    state.counters["per_child"] =
        benchmark::Counter(static_cast<double>(F::kChildren), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (list) {
        state.counters["list_MB"] = static_cast<double>(list->entries() * list->entryBytes()) / 1e6;
        state.counters["bytes_per_child"] = static_cast<double>(list->entryBytes());
    }
}

// The load's reads alone: the same children through the record-file services, each with its
// list line and position, but no list. The load's time less this one is the list's.
template <class F>
void ReadChildren(benchmark::State& state) {
    Station<F> station;
    zeb::RecordFile& file = station.station.file();
    const ChildFamily& family = station.station.family();
    for (auto _ : state) {
        zeb::clearBuffers(file);
        family.copyParentKey();
        file.setAt(F::kKey);
        int rows = 0;
        while (file.next() == zeb::Status::Ok && family.ofParent()) {
            benchmark::DoNotOptimize(family.displayLine());
            benchmark::DoNotOptimize(file.position(F::kKey));
            ++rows;
        }
        if (rows != F::kChildren) {
            failCheck(state, "the reads found " + std::to_string(rows) + " children");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * F::kChildren);
}

// The same rows, columns and order straight from SQLite, each row read into a record buffer.
template <class F>
void RawSelect(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(database<F>().path().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, F::kRawSelect, -1, &st, nullptr);
    if (st == nullptr) failCheck(state, sqlite3_errmsg(db));
    auto b = std::make_unique<typename F::Buffer>();
    for (auto _ : state) {
        if (st == nullptr) break;
        F::bindParent(st);
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
            F::readRow(st, *b);
            benchmark::DoNotOptimize(*b);
            ++rows;
        }
        sqlite3_reset(st);
        if (rows != F::kChildren) {
            failCheck(state, "the SELECT found " + std::to_string(rows) + " children");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * F::kChildren);
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
}

// ---- committing ---------------------------------------------------------------------------------

template <class F>
bool loadedForCommit(benchmark::State& state, Station<F>& station, std::unique_ptr<WorkList>& list) {
    if (station.load(list)) return true;
    failCheck(state, "the work list did not load");
    return false;
}

// Commits with one child, the middle one, changed: its description flips between two texts, so
// that every commit changes it again. Another connection checks each commit: one id handed out,
// as many rows as before, and the changed child under the new id.
template <class F>
void CommitOneChanged(benchmark::State& state) {
    Station<F> station;
    std::unique_ptr<WorkList> list;
    Observer<F> observer;
    if (!loadedForCommit(state, station, list)) return;
    auto edit = std::make_unique<typename F::Buffer>();
    for (auto _ : state) {
        state.PauseTiming();
        const long long lastId = observer.lastId();
        const long long rows = observer.rows();
        state.ResumeTiming();

        list->read(list->firstChild() + F::kChildren / 2 - 1, buffersOf(*edit));
        F::change(*edit);
        list->putBack(station.station.line(*edit), buffersOf(*edit));
        const CommitOutcome outcome = commitChildren(*list, station.station.family(), 2);

        state.PauseTiming();
        if (outcome.result != CommitOutcome::Result::Written) {
            failCheck(state, "the commit failed: " + outcome.errorText);
            break;
        }
        if (observer.lastId() != lastId + 1 || observer.rows() != rows || observer.idOf(*edit) != lastId + 1) {
            failCheck(state, "the commit of one changed child did not write exactly one delete and one add (last id " +
                                 std::to_string(lastId) + " -> " + std::to_string(observer.lastId()) + ", rows " +
                                 std::to_string(rows) + " -> " + std::to_string(observer.rows()) + ")");
            break;
        }
        state.ResumeTiming();
    }
}

// Commits the list as it was loaded: the commit reads the children and writes no row.
template <class F>
void CommitUnchanged(benchmark::State& state) {
    Station<F> station;
    std::unique_ptr<WorkList> list;
    Observer<F> observer;
    if (!loadedForCommit(state, station, list)) return;
    for (auto _ : state) {
        state.PauseTiming();
        const long long version = observer.dataVersion();
        const long long lastId = observer.lastId();
        state.ResumeTiming();

        const CommitOutcome outcome = commitChildren(*list, station.station.family(), 2);

        state.PauseTiming();
        if (outcome.result != CommitOutcome::Result::Written) {
            failCheck(state, "the commit failed: " + outcome.errorText);
            break;
        }
        if (observer.dataVersion() != version || observer.lastId() != lastId) {
            failCheck(state, "the commit of an unchanged list wrote to the file");
            break;
        }
        state.ResumeTiming();
    }
}

// ---- opening a structure's element list in a fresh process --------------------------------------
//
// What the user waits for when the element list of a structure opens: the program's files bound,
// the list loaded (its memory new from the system, as in a program that just started) and the
// first element read into the form's buffers. The child process tells through a pipe when it is
// there; its peak memory shows beside the time. Against the sqlite3 shell selecting the same
// rows and columns in key order into a file.

constexpr char kOpenFlag[] = "--open-element-list";

// The child: exit status 1 when the list did not load the `children` elements.
int openElementListOnce(const char* dir, int children, int readyFd) {
    ElementsOf<1000>::Station station{dir};  // the parent structure and family are those of every size
    if (station.file().open(zeb::OpenMode::Shared) != zeb::Status::Ok) return 1;
    WorkList list(ElementsLayout, ELE_ELEMENT_KEY, kElementLineSize);
    for (const std::string& heading : elementHeadings()) list.addHeading(heading);
    if (loadChildren(list, station.family()) != zeb::Status::Ok ||
        list.entries() != list.headings() + static_cast<std::size_t>(children) ||
        list.read(list.firstChild(), ElementsFile().buffers()) != zeb::Status::Ok)
        return 1;
    if (::write(readyFd, "!", 1) != 1) return 1;
    ::pause();  // until the benchmark ends it
    return 0;
}

std::string selfPath;  // this program, started again for the fresh process

template <int N>
void OpenElementListFresh(benchmark::State& state) {
    const std::string dir = database<ElementsOf<N>>().dir.string();
    double peak = 0;
    for (auto _ : state) {
        int ready[2];
        if (::pipe(ready) != 0) {
            failCheck(state, "no pipe");
            break;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            ::execl(selfPath.c_str(), selfPath.c_str(), kOpenFlag, dir.c_str(), std::to_string(N).c_str(),
                    std::to_string(ready[1]).c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        char byte = 0;
        const bool opened = child > 0 && ::read(ready[0], &byte, 1) == 1;
        state.PauseTiming();
        ::close(ready[0]);
        if (child > 0) {
            ::kill(child, SIGTERM);
            int status = 0;
            rusage usage{};
            ::wait4(child, &status, 0, &usage);
            peak = static_cast<double>(usage.ru_maxrss) * 1024.0;  // kilobytes on Linux
        }
        if (!opened) failCheck(state, "the element list of " + std::to_string(N) + " elements did not open");
        state.ResumeTiming();
        if (!opened) break;
    }
    state.counters["per_child"] =
        benchmark::Counter(N, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_MB"] = peak / 1e6;
}

template <int N>
void SqliteShellSelect(benchmark::State& state) {
    const std::filesystem::path dir = database<ElementsOf<N>>().dir;
    // The raw SELECT with its parameters written in, as one word of the shell's command line.
    const auto with = [](const std::string& sql, std::string_view parameter, const std::string& value) {
        const std::size_t at = sql.find(parameter);
        return sql.substr(0, at) + value + sql.substr(at + parameter.size());
    };
    const std::string select =
        with(with(ElementsOf<N>::kRawSelect, "?1", std::to_string(static_cast<int>(ElementsOf<N>::kParentProject))), "?2",
             "'" + std::string(ElementsOf<N>::kParentStructure) + "'");
    std::string word = "'";
    for (const char c : select) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    word += "'";
    const std::string command =
        "sqlite3 '" + (dir / "ELEMENTS.db").string() + "' " + word + " > '" + (dir / "sqlite.txt").string() + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            failCheck(state, "sqlite3 failed");
            break;
        }
    }
}

template <int N>
void registerOpening(std::vector<zeb::bench::Comparison>& goals) {
    const std::string suffix = "<" + ElementsOf<N>::kName + ">";
    zeb::bench::registerRounds({{"SqliteShellSelect" + suffix, SqliteShellSelect<N>, zeb::bench::timedOnce},
                                {"OpenElementListFresh" + suffix, OpenElementListFresh<N>, zeb::bench::timedOnce}},
                               7);
    const std::string& oneRun = zeb::bench::kTimedOnce;
    goals.push_back({"element list of " + ElementsOf<N>::kLabel + " opened (fresh) / sqlite3 shell",
                     "OpenElementListFresh" + suffix + oneRun, "SqliteShellSelect" + suffix + oneRun, 1.5});
}

// The load, its reads alone and the raw SELECT of a family, taking turns round after round.
template <class F>
std::vector<zeb::bench::Contender> loads() {
    const std::string suffix = "<" + std::string(F::kName) + ">";
    const auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); };
    return {{"RawSelect" + suffix, RawSelect<F>, ms},
            {"LoadWorkList" + suffix, LoadWorkList<F>, ms},
            {"ReadChildren" + suffix, ReadChildren<F>, ms}};
}

// The loads and commits of a family and their goals: the load against the raw SELECT, the two
// commits against the load.
template <class F>
void registerFamily(std::vector<zeb::bench::Comparison>& goals) {
    const std::string suffix = "<" + std::string(F::kName) + ">";
    const auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); };
    std::vector<zeb::bench::Contender> contenders = loads<F>();
    contenders.push_back({"CommitOneChanged" + suffix, CommitOneChanged<F>, ms});
    contenders.push_back({"CommitUnchanged" + suffix, CommitUnchanged<F>, ms});
    zeb::bench::registerRounds(contenders);
    const std::string label = F::kLabel;
    goals.push_back({"load of " + label + " / raw SQLite SELECT", "LoadWorkList" + suffix, "RawSelect" + suffix, 2.0});
    goals.push_back({label + ": commit, one child changed / load", "CommitOneChanged" + suffix, "LoadWorkList" + suffix, 1.5});
    goals.push_back({label + ": commit, nothing changed / load", "CommitUnchanged" + suffix, "LoadWorkList" + suffix, 1.5});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], kOpenFlag) == 0) return openElementListOnce(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    std::error_code error;
    selfPath = std::filesystem::read_symlink("/proc/self/exe", error).string();
    std::vector<zeb::bench::Comparison> goals;
    registerFamily<Structures>(goals);
    registerFamily<ElementsOf<5000>>(goals);
    // A structure's element list as it opens, small to very large; and in this process, without
    // a goal, the load's cost per element as the list grows.
    registerOpening<1000>(goals);
    registerOpening<10000>(goals);
    registerOpening<100000>(goals);
    zeb::bench::registerRounds(loads<ElementsOf<1000>>());
    zeb::bench::registerRounds(loads<ElementsOf<10000>>());
    zeb::bench::registerRounds(loads<ElementsOf<100000>>());
    zeb::bench::runWithComparisons(argc, argv, std::move(goals));
    return zeb::bench::checksFailed() ? 1 : 0;
}
