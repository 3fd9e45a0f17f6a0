#pragma once
// A station's work list of one parent's children, whatever the child family, and the child file
// read back through a raw connection: every column of every row with its record id, and the
// file's record-id sequence. The edits a user makes on the list are values, applied both to the
// list and to a plain model of what the file should hold after a commit.
//
// A family is described by a traits type (structure_children.h, element_children.h):
//   Value, Buffer            the child as values (text without padding) and its record buffer
//   layout(), kKey           the child file's layout and unique key
//   kLineSize, headings()    the list's line size and fixed heading entries
//   Station                  the child file and its ChildFamily as the family's form sets them
//                            up, on a directory: file(), family(), line(buffer)
//   fill(), valueOf()        a value into a buffer and back
//   kColumns, fromRow(),     the file's columns in the order of Value, a row read from them
//                            (as text, the record id first),
//   sqlValues()              and a value as the SQL literals of those columns
//   key()                    a value's key as a tuple, for ordering
//   ofEditedParent()         whether a value is a child of the parent the tests edit
//   kName, kDescription,     the value's name, description and memo members
//   kMemo, kMemoSize
//   childName(i), seed(n)    the name of seeded child i, and n children for each parent of the
//                            file, added out of key order
//   newChild(name, desc)     a child of the edited parent, not in the seed
//   elsewhere()              a child of another parent, as another station writes it
//   fieldChanges()           changes of every field, one at a time (the memo alone among them)
//   kFullMemoChild           a seeded child of the edited parent whose memo is full
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "model/work_list.h"
#include "model/work_list_file.h"
#include "support/station.h"
#include "runtime/core/field.h"

namespace zeb::test {

template <class Value>
struct StoredRow {
    std::int64_t id = 0;
    Value value;
    friend bool operator==(const StoredRow&, const StoredRow&) = default;
};

template <class Value>
void PrintTo(const StoredRow<Value>& r, std::ostream* os) {
    *os << "#" << r.id << " ";
    PrintTo(r.value, os);
}

// Everything a commit may change in the child file: its rows in record-id order and the last
// record id handed out.
template <class Value>
struct FileState {
    std::vector<StoredRow<Value>> rows;
    std::int64_t lastId = 0;
    friend bool operator==(const FileState&, const FileState&) = default;
};

template <class Value>
void PrintTo(const FileState<Value>& f, std::ostream* os) {
    *os << f.rows.size() << " rows, last id " << f.lastId;
}

using Row = std::vector<std::string>;
inline double realAt(const Row& row, std::size_t col) { return std::stod(row.at(col)); }
inline int integerAt(const Row& row, std::size_t col) { return std::stoi(row.at(col)); }

inline std::string sqlText(std::string_view text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("''") : std::string(1, c);
    return q + "'";
}

template <class F>
FileState<typename F::Value> readFileState(RawSql& raw) {
    FileState<typename F::Value> state;
    const std::string table(F::layout().fileName);
    for (const Row& row : raw.rows("SELECT RECORD_ID, " + std::string(F::kColumns) + " FROM " + table + " ORDER BY RECORD_ID"))
        state.rows.push_back({std::stoll(row.at(0)), F::fromRow(row)});
    state.lastId = raw.lastRecordId(table);
    return state;
}

// The child file of the tests of `dir`.
template <class F>
FileState<typename F::Value> readFileState(const std::filesystem::path& dir) {
    RawSql raw{dir, F::layout().fileName};
    return readFileState<F>(raw);
}

template <class F>
std::string databaseName() {
    return std::string(F::layout().fileName) + ".db";
}

// The values of a file state (or of a model) in key order, without record ids.
template <class F>
std::vector<typename F::Value> inKeyOrder(std::vector<typename F::Value> values) {
    std::stable_sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return F::key(a) < F::key(b); });
    return values;
}

template <class F>
std::vector<typename F::Value> contents(const FileState<typename F::Value>& state) {
    std::vector<typename F::Value> values;
    for (const auto& r : state.rows) values.push_back(r.value);
    return inKeyOrder<F>(std::move(values));
}

// An INSERT of `v` as another tool or station writes it, past the record-file services.
template <class F>
std::string insertSql(const typename F::Value& v) {
    return "INSERT INTO " + std::string(F::layout().fileName) + " (" + F::kColumns + ") VALUES (" + F::sqlValues(v) + ")";
}

// Creates the child file in `dir` and adds `rows` through the record-file services.
template <class F>
void writeChildren(const std::filesystem::path& dir, const std::vector<typename F::Value>& rows) {
    TestDriver driver{dir};
    Station<typename F::Buffer> s{driver, F::layout()};
    ASSERT_EQ(Status::Ok, s->create());
    ASSERT_EQ(Status::Ok, s->open(OpenMode::Shared));
    ASSERT_EQ(Status::Ok, s->beginTransaction(5));
    for (const auto& r : rows) {
        F::fill(s.buf, r);
        ASSERT_EQ(Status::Ok, s->add()) << r.*F::kName;
    }
    ASSERT_EQ(Status::Ok, s->commit());
}

// What a station killed on the files of `dir` left locked, as another station finds it: ""
// when that station opens the child file exclusively, holds every record and starts a
// transaction without waiting.
template <class F>
std::string lockLeftBehind(const std::filesystem::path& dir) {
    TestDriver driver{dir};
    Station<typename F::Buffer> s{driver, F::layout()};
    if (s->open(OpenMode::Exclusive) != Status::Ok) return "the file cannot be opened exclusively: " + errorText();
    if (s->set(F::kKey) != Status::Ok) return "no sequence: " + errorText();
    while (s->next() == Status::Ok)
        if (s->hold(0) != Status::Ok) return "a record is still held: " + errorText();
    if (s->beginTransaction(0) != Status::Ok) return "no transaction can start: " + errorText();
    s->rollback();
    return "";
}

// Rows added out of key order, as a file filled over time is: every other row, then the rest
// backwards.
template <class Value>
std::vector<Value> mixedOrder(const std::vector<Value>& rows) {
    std::vector<Value> mixed;
    for (std::size_t k = 0; k < rows.size(); k += 2) mixed.push_back(rows[k]);
    for (std::size_t k = rows.size() - 1 - rows.size() % 2; k < rows.size(); k -= 2) mixed.push_back(rows[k]);
    return mixed;
}

// ---- edits ----------------------------------------------------------------------------------

// What a user does to one line of the work list. A change whose value has another name is a
// rename.
template <class Value>
struct Edit {
    enum class Kind { Change, Remove, Add };
    Kind kind = Kind::Change;
    std::string name;  // the child changed or removed
    Value value;       // the child as it becomes (Change, Add)
};

// A change of one field of a child.
template <class Value>
struct FieldChange {
    const char* field;
    std::function<void(Value&)> change;
};

// A change of a memo alone: its last character, or a first sentence when it is empty.
template <class Value, std::string Value::*memo>
void changeMemo(Value& v) {
    std::string& m = v.*memo;
    if (m.empty()) {
        m = "Revised.";
    } else {
        m.back() = m.back() == '?' ? '!' : '?';
    }
}

template <class F>
const typename F::Value* findChild(const std::vector<typename F::Value>& rows, std::string_view name) {
    for (const auto& v : rows)
        if (F::ofEditedParent(v) && v.*F::kName == name) return &v;
    return nullptr;
}

// Seeded child `name` of the edited parent.
template <class F>
typename F::Value seeded(const std::vector<typename F::Value>& rows, std::string_view name) {
    if (const auto* v = findChild<F>(rows, name)) return *v;
    ADD_FAILURE() << "no seeded child " << name;
    return {};
}

// A changed copy of seeded child `i` of the edited parent.
template <class F, class Change>
Edit<typename F::Value> changed(const std::vector<typename F::Value>& rows, int i, Change change) {
    typename F::Value v = seeded<F>(rows, F::childName(i));
    change(v);
    return {Edit<typename F::Value>::Kind::Change, F::childName(i), v};
}

template <class F>
Edit<typename F::Value> renamed(const std::vector<typename F::Value>& rows, int i, std::string_view name) {
    return changed<F>(rows, i, [&](typename F::Value& v) { v.*F::kName = std::string(name); });
}

template <class F>
Edit<typename F::Value> removed(int i) {
    return {Edit<typename F::Value>::Kind::Remove, F::childName(i), {}};
}

template <class F>
Edit<typename F::Value> added(std::string_view name, std::string_view description = "added") {
    return {Edit<typename F::Value>::Kind::Add, "", F::newChild(name, description)};
}

// The model of the file after committing `edits` on the edited parent's children.
template <class F>
std::vector<typename F::Value> afterEdits(std::vector<typename F::Value> rows,
                                          const std::vector<Edit<typename F::Value>>& edits) {
    using Kind = typename Edit<typename F::Value>::Kind;
    for (const auto& e : edits) {
        const auto found = std::find_if(rows.begin(), rows.end(),
                                        [&](const auto& v) { return F::ofEditedParent(v) && v.*F::kName == e.name; });
        if (e.kind != Kind::Add && found == rows.end()) {
            ADD_FAILURE() << "no child " << e.name << " to edit";
            continue;
        }
        switch (e.kind) {
            case Kind::Change: *found = e.value; break;
            case Kind::Remove: rows.erase(found); break;
            case Kind::Add: rows.push_back(e.value); break;
        }
    }
    return inKeyOrder<F>(std::move(rows));
}

// The rows of `state` that no edit names: a commit of `edits` must keep them, ids included.
template <class F>
std::vector<StoredRow<typename F::Value>> rowsUntouchedBy(const FileState<typename F::Value>& state,
                                                          const std::vector<Edit<typename F::Value>>& edits) {
    std::vector<StoredRow<typename F::Value>> rows;
    for (const auto& r : state.rows) {
        const bool named = F::ofEditedParent(r.value) && std::any_of(edits.begin(), edits.end(), [&](const auto& e) {
                               return e.name == r.value.*F::kName;
                           });
        if (!named) rows.push_back(r);
    }
    return rows;
}

// Every row of `rows` is in `state` under its id.
template <class Value>
void expectKept(const std::vector<StoredRow<Value>>& rows, const FileState<Value>& state) {
    for (const auto& r : rows)
        EXPECT_NE(state.rows.end(), std::find(state.rows.begin(), state.rows.end(), r)) << ::testing::PrintToString(r);
}

// ---- the work list ----------------------------------------------------------------------------

// A station's child file and its work list of the edited parent's children.
template <class F>
class FamilyWorkList {
public:
    using Value = typename F::Value;
    using Buffer = typename F::Buffer;

    explicit FamilyWorkList(const std::filesystem::path& dir) : station_(dir), list_(F::layout(), F::kKey, F::kLineSize) {}
    FamilyWorkList(const FamilyWorkList&) = delete;
    FamilyWorkList& operator=(const FamilyWorkList&) = delete;

    // Opens the file and loads the parent's children after the headings; with `through`, a
    // file wrapping the child file (support/forwarding_file.h), reads them through it.
    Status load(RecordFile* through = nullptr) {
        if (const Status s = station_.file().open(OpenMode::Shared); s != Status::Ok) return s;
        for (const std::string& heading : F::headings())
            if (const Status s = list_.addHeading(heading); s != Status::Ok) return s;
        return loadChildren(list_, familyThrough(through));
    }

    Status apply(const Edit<Value>& e) {
        using Kind = typename Edit<Value>::Kind;
        if (e.kind == Kind::Add) {
            F::fill(scratch_, e.value);
            return list_.add(station_.line(scratch_), buffersOf(scratch_), "");
        }
        if (const Status s = makeCurrent(e.name); s != Status::Ok) return s;
        if (e.kind == Kind::Remove) return list_.removeCurrent();
        F::fill(scratch_, e.value);
        return list_.putBack(station_.line(scratch_), buffersOf(scratch_));
    }
    Status apply(const std::vector<Edit<Value>>& edits) {
        for (const auto& e : edits)
            if (const Status s = apply(e); s != Status::Ok) return s;
        return Status::Ok;
    }

    // The child at entry `n` of the list, renamed: the correction after a refused commit.
    Status rename(std::size_t n, std::string_view name) {
        if (const Status s = list_.read(n, buffersOf(scratch_)); s != Status::Ok) return s;
        Value v = F::valueOf(scratch_);
        v.*F::kName = std::string(name);
        F::fill(scratch_, v);
        return list_.putBack(station_.line(scratch_), buffersOf(scratch_));
    }

    CommitOutcome commit(int waitSeconds = 2, RecordFile* through = nullptr) {
        return commitChildren(list_, familyThrough(through), waitSeconds);
    }
    RecordFile& file() { return station_.file(); }

    // The list's entries as its lines and values, headings included (their value is empty).
    std::vector<std::pair<std::string, Value>> entries() {
        std::vector<std::pair<std::string, Value>> out;
        for (std::size_t n = 1; n <= list_.entries(); ++n) {
            F::fill(scratch_, {});
            list_.read(n, buffersOf(scratch_));
            out.emplace_back(list_.line(static_cast<int>(n)), F::valueOf(scratch_));
        }
        return out;
    }

    WorkList& list() { return list_; }

private:
    ChildFamily familyThrough(RecordFile* through) {
        ChildFamily family = station_.family();
        if (through) family.file = through;
        return family;
    }
    Status makeCurrent(std::string_view name) {
        F::fill(scratch_, F::newChild(name, ""));
        return list_.findByKey(buffersOf(scratch_)) != 0 ? Status::Ok : Status::RecordNotFound;
    }

    typename F::Station station_;
    WorkList list_;
    Buffer scratch_{};
};

// The side of a kill-point trial that a forked station runs: loads the list and makes `edits`,
// tells the parent it is ready, waits for the word to commit, and tells the parent when the
// commit begins and when it returned Written. Its exit status: 0, or 10 to 12 for the step
// that failed.
template <class F>
int committingStation(Child& c, const std::filesystem::path& dir, const std::vector<Edit<typename F::Value>>& edits,
                      int patienceMs) {
    FamilyWorkList<F> work(dir);
    if (work.load() != Status::Ok || work.apply(edits) != Status::Ok) return 10;
    c.tellParent();
    if (!c.heardFromParent(patienceMs)) return 11;
    c.tellParent();
    if (work.commit().result != CommitOutcome::Result::Written) return 12;
    c.tellParent();
    c.heardFromParent(patienceMs);
    return 0;
}

// The families as typed-test parameters, named by their traits.
struct FamilyName {
    template <class F>
    static std::string GetName(int) {
        return F::kFamilyName;
    }
};

}  // namespace zeb::test
