#pragma once
// A station's work list of one project's structures, configured as the structure form does it,
// and the STRUCTURE file read back through a raw connection: every column of every row with its
// record id, and the file's record-id sequence. The edits a user makes on the list are values,
// applied both to the list and to a plain model of what the file should hold after a commit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "dictionary/records.h"
#include "dictionary/work_list.h"
#include "dictionary/work_list_file.h"
#include "records/station.h"
#include "runtime/core/field.h"

namespace zeb::test {

// One structure as values; text without its padding.
struct Structure {
    double project = 0;
    std::string name;
    std::string description;
    std::string category;
    int status = 0;
    std::string narrative;
    friend bool operator==(const Structure&, const Structure&) = default;
};

inline void PrintTo(const Structure& s, std::ostream* os) {
    *os << "{" << s.project << ", \"" << s.name << "\", \"" << s.description << "\", \"" << s.category << "\", "
        << s.status << ", " << s.narrative.size() << " chars of narrative}";
}

struct StoredRow {
    std::int64_t id = 0;
    Structure value;
    friend bool operator==(const StoredRow&, const StoredRow&) = default;
};

inline void PrintTo(const StoredRow& r, std::ostream* os) {
    *os << "#" << r.id << " ";
    PrintTo(r.value, os);
}

// Everything a commit may change in the STRUCTURE file: its rows in record-id order and the
// last record id handed out.
struct FileState {
    std::vector<StoredRow> rows;
    std::int64_t lastId = 0;
    friend bool operator==(const FileState&, const FileState&) = default;
};

inline void PrintTo(const FileState& f, std::ostream* os) {
    *os << f.rows.size() << " rows, last id " << f.lastId;
}

inline std::string columnText(sqlite3_stmt* st, int col) {
    const auto* p = sqlite3_column_text(st, col);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(st, col)))
             : std::string{};
}

inline FileState readFileState(RawDb& raw) {
    FileState state;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw.get(),
                       "SELECT RECORD_ID, PROJECT_NO, STRUCTURE, DESCRIPTION, CATEGORY, STATUS, NARRATIVE "
                       "FROM STRUCTURE ORDER BY RECORD_ID",
                       -1, &st, nullptr);
    while (st != nullptr && sqlite3_step(st) == SQLITE_ROW) {
        state.rows.push_back({sqlite3_column_int64(st, 0),
                              {sqlite3_column_double(st, 1), columnText(st, 2), columnText(st, 3), columnText(st, 4),
                               sqlite3_column_int(st, 5), columnText(st, 6)}});
    }
    sqlite3_finalize(st);
    const std::string last = raw.scalar("SELECT seq FROM sqlite_sequence WHERE name = 'STRUCTURE'");
    state.lastId = last.empty() ? 0 : std::stoll(last);
    return state;
}

inline FileState readFileState(const std::filesystem::path& database) {
    RawDb raw{database};
    return readFileState(raw);
}

// The values of a file state (or of a model) in key order, without record ids.
inline std::vector<Structure> inKeyOrder(std::vector<Structure> values) {
    std::sort(values.begin(), values.end(), [](const Structure& a, const Structure& b) {
        return std::tie(a.project, a.name) < std::tie(b.project, b.name);
    });
    return values;
}

inline std::vector<Structure> contents(const FileState& state) {
    std::vector<Structure> values;
    for (const StoredRow& r : state.rows) values.push_back(r.value);
    return inKeyOrder(std::move(values));
}

// An INSERT of `s` as another tool or station writes it, past the record-file services.
inline std::string insertSql(const Structure& s) {
    const auto quoted = [](const std::string& text) {
        std::string q = "'";
        for (char c : text) q += c == '\'' ? std::string("''") : std::string(1, c);
        return q + "'";
    };
    return "INSERT INTO STRUCTURE (PROJECT_NO, STRUCTURE, DESCRIPTION, CATEGORY, STATUS, NARRATIVE) VALUES (" +
           std::to_string(s.project) + ", " + quoted(s.name) + ", " + quoted(s.description) + ", " +
           quoted(s.category) + ", " + std::to_string(s.status) + ", " + quoted(s.narrative) + ")";
}

// ---- record buffers -------------------------------------------------------------------------

inline void fill(StructureBuffer& b, const Structure& s) {
    clearRecord(StructureLayout, buffersOf(b).record);
    clearMemo(buffersOf(b).memo);
    b.PROJECT_NO = s.project;
    setText(b.STRUCTURE, s.name);
    setText(b.DESCRIPTION, s.description);
    setText(b.CATEGORY, s.category);
    b.STATUS = static_cast<std::uint8_t>(s.status);
    setText(b.NARRATIVE, s.narrative);
}

inline Structure valueOf(const StructureBuffer& b) {
    return {b.PROJECT_NO, trimmed(text(b.STRUCTURE)), trimmed(text(b.DESCRIPTION)), trimmed(text(b.CATEGORY)),
            b.STATUS, trimmed(text(b.NARRATIVE))};
}

// The list line of the structure form: four blanks, the whole name, a blank, the category.
inline std::string structureLine(const StructureBuffer& b) {
    return "    " + std::string(text(b.STRUCTURE)) + " " + std::string(text(b.CATEGORY));
}

inline const std::string kStructureHeading = "     Structure Name" + std::string(26, ' ') + "Category";
constexpr std::size_t kStructureLineSize = 60;

// Creates the STRUCTURE file in `dir` and adds `rows` through the record-file services.
inline void writeStructures(const std::filesystem::path& dir, const std::vector<Structure>& rows) {
    SqliteDriver driver{dir};
    Station<StructureBuffer> s{driver, StructureLayout};
    ASSERT_EQ(Status::Ok, s->create());
    ASSERT_EQ(Status::Ok, s->open(OpenMode::Shared));
    ASSERT_EQ(Status::Ok, s->beginTransaction(5));
    for (const Structure& r : rows) {
        fill(s.buf, r);
        ASSERT_EQ(Status::Ok, s->add()) << r.name;
    }
    ASSERT_EQ(Status::Ok, s->commit());
}

// The project whose structures the tests edit; projects 1 and 3 lie on either side of it.
constexpr double kEditedProject = 2;

// ---- edits ----------------------------------------------------------------------------------

// What a user does to one line of the work list. A change whose value has another name is a
// rename.
struct Edit {
    enum class Kind { Change, Remove, Add };
    Kind kind = Kind::Change;
    std::string name;  // the child changed or removed
    Structure value;   // the child as it becomes (Change, Add)
};

// The model of the file after committing `edits` on the edited project's structures.
inline std::vector<Structure> afterEdits(std::vector<Structure> rows, const std::vector<Edit>& edits) {
    for (const Edit& e : edits) {
        const auto found = std::find_if(rows.begin(), rows.end(),
                                        [&](const Structure& s) { return s.project == kEditedProject && s.name == e.name; });
        if (e.kind != Edit::Kind::Add && found == rows.end()) {
            ADD_FAILURE() << "no structure " << e.name << " to edit";
            continue;
        }
        switch (e.kind) {
            case Edit::Kind::Change: *found = e.value; break;
            case Edit::Kind::Remove: rows.erase(found); break;
            case Edit::Kind::Add: rows.push_back(e.value); break;
        }
    }
    return inKeyOrder(std::move(rows));
}

// The rows of `state` that no edit names: a commit of `edits` must keep them, ids included.
inline std::vector<StoredRow> rowsUntouchedBy(const FileState& state, const std::vector<Edit>& edits) {
    std::vector<StoredRow> rows;
    for (const StoredRow& r : state.rows) {
        const bool named = r.value.project == kEditedProject &&
                           std::any_of(edits.begin(), edits.end(), [&](const Edit& e) { return e.name == r.value.name; });
        if (!named) rows.push_back(r);
    }
    return rows;
}

// A station's STRUCTURE file and its work list of the edited project's structures.
class StructureWorkList {
public:
    explicit StructureWorkList(RecordDriver& driver)
        : station_(driver, StructureLayout), list_(StructureLayout, STR_STRUCTURE_KEY, kStructureLineSize) {
        family_.file = station_.file.get();
        family_.key = STR_STRUCTURE_KEY;
        family_.copyParentKey = [this] { station_.buf.PROJECT_NO = kEditedProject; };
        family_.ofParent = [this] { return station_.buf.PROJECT_NO == kEditedProject; };
        family_.displayLine = [this] { return structureLine(station_.buf); };
    }
    StructureWorkList(const StructureWorkList&) = delete;
    StructureWorkList& operator=(const StructureWorkList&) = delete;

    // Opens the file and loads the project's children after the heading.
    Status load() {
        if (const Status s = station_->open(OpenMode::Shared); s != Status::Ok) return s;
        if (const Status s = list_.addHeading(kStructureHeading); s != Status::Ok) return s;
        return loadChildren(list_, family_);
    }

    Status apply(const Edit& e) {
        if (e.kind == Edit::Kind::Add) {
            fill(scratch_, e.value);
            return list_.add(structureLine(scratch_), buffersOf(scratch_), "");
        }
        if (const Status s = makeCurrent(e.name); s != Status::Ok) return s;
        if (e.kind == Edit::Kind::Remove) return list_.removeCurrent();
        fill(scratch_, e.value);
        return list_.putBack(structureLine(scratch_), buffersOf(scratch_));
    }
    Status apply(const std::vector<Edit>& edits) {
        for (const Edit& e : edits)
            if (const Status s = apply(e); s != Status::Ok) return s;
        return Status::Ok;
    }

    // The child at entry `n` of the list, renamed: the correction after a refused commit.
    Status rename(std::size_t n, std::string_view name) {
        if (const Status s = list_.read(n, buffersOf(scratch_)); s != Status::Ok) return s;
        setText(scratch_.STRUCTURE, name);
        return list_.putBack(structureLine(scratch_), buffersOf(scratch_));
    }

    CommitOutcome commit(int waitSeconds = 2) { return commitChildren(list_, family_, waitSeconds); }

    // The list's entries as its lines and values, headings included (their value is empty).
    std::vector<std::pair<std::string, Structure>> entries() {
        std::vector<std::pair<std::string, Structure>> out;
        for (std::size_t n = 1; n <= list_.entries(); ++n) {
            fill(scratch_, {});
            list_.read(n, buffersOf(scratch_));
            out.emplace_back(list_.line(static_cast<int>(n)), valueOf(scratch_));
        }
        return out;
    }

    WorkList& list() { return list_; }

private:
    Status makeCurrent(std::string_view name) {
        fill(scratch_, {kEditedProject, std::string(name), "", "", 0, ""});
        return list_.findByKey(buffersOf(scratch_)) != 0 ? Status::Ok : Status::RecordNotFound;
    }

    Station<StructureBuffer> station_;
    ChildFamily family_;
    WorkList list_;
    StructureBuffer scratch_{};
};

// ---- the test data --------------------------------------------------------------------------

inline std::string seededName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "Structure %03d", i);
    return name;
}

inline std::string narrativeOf(int n) {
    if (n % 7 == 0) return std::string(STRUCTURE_NARRATIVE_SIZE - 1, static_cast<char>('a' + n % 26)) + "!";
    return n % 3 == 0 ? "" : "Narrative of structure " + std::to_string(n) + ": what it holds and why.";
}

// `perProject` structures in each of projects 1 to 3, so that the commit must find where the
// edited project's children start and where they end.
inline std::vector<Structure> seedStructures(int perProject) {
    static const char* const kCategories[] = {"Table", " Screen", " file", " local", " global", ""};
    std::vector<Structure> rows;
    for (int n = 0; n < 3 * perProject; ++n) {
        const double project = 1 + n / perProject;
        const int i = n % perProject;
        const std::string name = seededName(i);
        rows.push_back({project, name, "Description of " + name, kCategories[i % 6], i % 2, narrativeOf(n)});
    }
    // Added out of key order, as a file filled over time is: every other row, then the rest
    // backwards.
    std::vector<Structure> mixed;
    for (std::size_t k = 0; k < rows.size(); k += 2) mixed.push_back(rows[k]);
    for (std::size_t k = rows.size() - 1 - rows.size() % 2; k < rows.size(); k -= 2) mixed.push_back(rows[k]);
    return mixed;
}

inline Structure seeded(const std::vector<Structure>& rows, std::string_view name) {
    for (const Structure& s : rows)
        if (s.project == kEditedProject && s.name == name) return s;
    ADD_FAILURE() << "no seeded structure " << name;
    return {};
}

// A changed copy of seeded structure `i` of the edited project.
template <class Change>
Edit changed(const std::vector<Structure>& rows, int i, Change change) {
    Structure s = seeded(rows, seededName(i));
    change(s);
    return {Edit::Kind::Change, seededName(i), s};
}

inline Edit removed(int i) { return {Edit::Kind::Remove, seededName(i), {}}; }

inline Edit added(std::string_view name, std::string_view description = "added") {
    return {Edit::Kind::Add, "", {kEditedProject, std::string(name), std::string(description), " local", 1, "new"}};
}

}  // namespace zeb::test
