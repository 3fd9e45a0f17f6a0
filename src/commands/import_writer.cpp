/*
 * Writes structures and library types into a project's dictionary files. It holds the project,
 * compares the incoming names with the stored ones to settle what is added, replaced or refused,
 * then writes the types, the new structures and last the replacements. Each file is written in its
 * own transaction, so a stop can leave some files done and others not; children go in before their
 * structure record, and a rerun clears them before writing them again. Records travel through
 * shared buffers such as STR and ELE, which must be filled just before the call that uses them.
 */
#include "commands/import_writer.h"

#include <map>
#include <optional>
#include <utility>

#include "commands/project_dictionary_load.h"
#include "model/files.h"
#include "model/schema_fields.h"
#include "runtime/core/cp437.h"
#include "runtime/core/decimal.h"
#include "runtime/system/shutdown.h"
#include "runtime/text/strings.h"

namespace zeb::commands {
namespace {

using Result = StructureOutcome::Result;

constexpr int kCommitWaitSeconds = 2;  // as the forms wait for a file's transaction

template <std::size_t N>
void put(char (&field)[N], const std::string& utf8) {
    setText(field, cp437::fromUtf8(utf8));
}

std::string fileError(RecordFile& file) { return file.name() + ": " + errorText(); }

// Why a write stopped: a signal (its number) or a failure (its text).
struct Interruption {
    // A number other than 0 marks a stop by signal, and `failure` is then empty; importStructures
    // tells a stopped run from a failed one by this.
    int signal = 0;
    std::string failure;
};

// A transaction on one file, rolled back unless committed.
class FileTransaction {
public:
    explicit FileTransaction(RecordFile& file) : file_(file) {}
    // Any return between begin() and commit() ends here, so the writers can leave at a failure or
    // signal without undoing their work themselves.
    ~FileTransaction() {
        if (open_) file_.rollback();
    }
    std::optional<Interruption> begin(const char* what) {
        const Status s = file_.beginTransaction(kCommitWaitSeconds);
        if (s == Status::Ok) {
            // Set only once the transaction has begun, so a refused begin() is not followed by a
            // rollback.
            open_ = true;
            return std::nullopt;
        }
        if (s == Status::TransactionBusy)
            return Interruption{0, std::string(what) + " not written: another station is saving a transaction; try again"};
        return Interruption{0, std::string(what) + " not written: " + fileError(file_)};
    }
    std::optional<Interruption> commit(const char* what) {
        // Cleared before the attempt because a failed commit is rolled back below; otherwise the
        // destructor would roll back a second time.
        open_ = false;
        if (file_.commit() == Status::Ok) return std::nullopt;
        // The error text is read before the rollback, so that another call on the file cannot
        // replace it first.
        const std::string why = fileError(file_);
        file_.rollback();
        return Interruption{0, std::string(what) + " not written: " + why};
    }

private:
    RecordFile& file_;
    bool open_ = false;
};

// A signal asked the program to stop: the writes end at the next record.
std::optional<Interruption> stopAsked() {
    if (const int s = shutdownSignal()) return Interruption{s, ""};
    return std::nullopt;
}

// Returns an optional so that a writer can pass it straight on; in the writers here an empty
// optional means success.
std::optional<Interruption> failed(const char* what, RecordFile& file) {
    return Interruption{0, std::string(what) + " not written: " + fileError(file)};
}

void fillStructure(double project, const model::DictionaryStructure& s) {
    // Clearing first keeps values of the record handled before out of the fields that are not set
    // here.
    clearBuffers(StructureFile());
    STR.PROJECT_NO = project;
    put(STR.STRUCTURE, s.name);
    put(STR.DESCRIPTION, s.description);
    put(STR.CATEGORY, s.category);
    STR.STATUS = s.status ? 1 : 0;
    put(STR.NARRATIVE, s.narrative);
}

void fillElement(double project, const std::string& structure, const model::DictionaryElement& e) {
    clearBuffers(ElementsFile());
    ELE.PROJECT_NO = project;
    put(ELE.STRUCTURE, structure);
    put(ELE.ELEMENT, e.name);
    put(ELE.DESCRIPTION, e.description);
    ELE.FIELDUSED = e.fieldUsed ? 1 : 0;
    put(ELE.DATATYPE, e.dataType);
    put(ELE.FORMAT, e.format);
    ELE.LENGTH = e.length;
    put(ELE.USE, e.use);
    ELE.COLUMN = e.column;
    put(ELE.RULES_TEXT, e.rules);
    put(ELE.COMMENTS, e.comments);
}

void fillKey(double project, const std::string& structure, const model::DictionaryKey& k) {
    clearBuffers(KeysIndxFile());
    KIN.PROJECT_NO = project;
    put(KIN.STRUCTURE, structure);
    put(KIN.KEY_INDEX_NAME, k.name);
    put(KIN.DESCRIPTION, k.description);
    put(KIN.ELEMENT, k.element);
    put(KIN.ASC_DESC, k.order);
    put(KIN.TYPE_OF_INDEX, k.type);
    put(KIN.COMMENTS, k.comments);
}

// Removes the children of structure `name` of the project from `file` (field 1 is their
// structure, key 0 begins with the project and the structure).
std::optional<Interruption> removeChildren(RecordFile& file, const char* what, double project, const std::string& name) {
    // The fields are reached by position, which lets one routine serve both elements and keys:
    // field 0 is the project and field 1 the structure in each file.
    const FieldRef projectNo = fieldOf(file, 0), structure = fieldOf(file, 1);
    const std::string stored = cp437::fromUtf8(name);
    for (;;) {
        // Every pass seeks again from a cleared buffer holding just the project and structure,
        // because next() has filled it with the record removed in the pass before. The seek thus
        // lands ahead of the first child that remains.
        clearBuffers(file);
        storeReal(projectNo.data, project);
        assignString(structure.data, structure.size, stored);
        if (file.setAt(0) != Status::Ok) return failed(what, file);
        const Status s = file.next();
        // The end of the file is a normal finish: the structure's children were the last records,
        // or there were none.
        if (s == Status::NoRecord) return std::nullopt;
        if (s != Status::Ok) return failed(what, file);
        // The first record of another project or structure ends the removal, since the key keeps
        // one structure's children together. Both names are clipped because the stored field may
        // carry trailing blanks.
        if (loadReal(projectNo.data) != project || clip(stringOf(structure.data, structure.size)) != clip(stored))
            return std::nullopt;
        if (file.remove() != Status::Ok) return failed(what, file);
    }
}

// Writes the children of `structures` into `file` in one transaction: whatever an earlier run
// left under their names goes first.
template <class Children, class Fill>
std::optional<Interruption> writeChildren(RecordFile& file, const char* what, double project,
                                          const std::vector<const model::DictionaryStructure*>& structures,
                                          Children children, Fill fill) {
    FileTransaction transaction(file);
    if (auto refused = transaction.begin(what)) return refused;
    for (const model::DictionaryStructure* s : structures) {
        // Checked once per structure; returning here rolls back the children of all the structures
        // handled so far in this file, not just the current one.
        if (auto stop = stopAsked()) return stop;
        if (auto refused = removeChildren(file, what, project, s->name)) return refused;
        for (const auto& child : children(*s)) {
            // `fill` loads the file's shared buffer, and add() writes what is in it, so nothing
            // that touches the buffer may come between them.
            fill(project, s->name, child);
            if (file.add() != Status::Ok) return failed(what, file);
        }
    }
    // A signal that came during the last structure is still honoured here, while the whole
    // transaction can be undone.
    if (auto stop = stopAsked()) return stop;
    return transaction.commit(what);
}

std::optional<Interruption> writeElements(double project, const std::vector<const model::DictionaryStructure*>& structures) {
    // The lambda returns a reference, so the elements are read in place and not copied.
    return writeChildren(ElementsFile(), "elements", project, structures,
                         [](const model::DictionaryStructure& s) -> const auto& { return s.elements; }, fillElement);
}

std::optional<Interruption> writeKeys(double project, const std::vector<const model::DictionaryStructure*>& structures) {
    return writeChildren(KeysIndxFile(), "keys", project, structures,
                         [](const model::DictionaryStructure& s) -> const auto& { return s.keys; }, fillKey);
}

// Runs after the elements and keys of the same structures are committed, so a structure record
// never appears before its children. Nothing is removed first, because the caller passes only
// names it did not find in the file.
std::optional<Interruption> addStructures(double project, const std::vector<const model::DictionaryStructure*>& structures) {
    FileTransaction transaction(StructureFile());
    if (auto refused = transaction.begin("structures")) return refused;
    for (const model::DictionaryStructure* s : structures) {
        if (auto stop = stopAsked()) return stop;
        fillStructure(project, *s);
        if (StructureFile().add() != Status::Ok) return failed("structures", StructureFile());
    }
    if (auto stop = stopAsked()) return stop;
    return transaction.commit("structures");
}

// The library's entries for the types, those it lacks added in one transaction. An entry whose
// type the library defines otherwise is left out, named in `leftOut`.
std::optional<Interruption> writeTypes(const std::vector<model::DictionaryLibraryEntry>& types, bool dryRun,
                                       std::vector<std::string>& leftOut, bool& wrote) {
    // Reset at once so that each early return reports that nothing was written.
    wrote = false;
    std::vector<model::DictionaryLibraryEntry> library;
    std::string error;
    if (!loadLibrary(library, error)) return Interruption{0, "the library's types not written: " + error};
    // Library entries whose text is no type definition are skipped, and where two define the same
    // name emplace keeps the first.
    std::map<std::string, std::string> defined;  // type name -> its definition in the library
    for (const model::DictionaryLibraryEntry& e : library)
        if (const std::optional<model::UserType> t = model::parseLibraryType(e.text)) defined.emplace(t->name, e.text);
    std::vector<const model::DictionaryLibraryEntry*> missing;
    for (const model::DictionaryLibraryEntry& e : types) {
        // The parse result is used unchecked, so each entry passed in must hold text that
        // parseLibraryType accepts.
        const std::string name = model::parseLibraryType(e.text)->name;
        const auto found = defined.find(name);
        if (found == defined.end()) missing.push_back(&e);
        else if (found->second != e.text)
            leftOut.push_back("type " + name + ": the library defines it otherwise (" + found->second + "); its entry is kept");
    }
    // Returning only now lets a dry run name the conflicting types too, and spares a transaction
    // when the library lacks nothing.
    if (dryRun || missing.empty()) return std::nullopt;
    FileTransaction transaction(LibraryFile());
    if (auto refused = transaction.begin("the library's types")) return refused;
    for (const model::DictionaryLibraryEntry* e : missing) {
        clearBuffers(LibraryFile());
        put(LIB.FIELD_TYPE_DEF, e->name);
        put(LIB.DATATYPE, e->dataType);
        put(LIB.FORMAT, e->format);
        // The length is stored in hundredths: 10.2 becomes 1020. The cast cuts off the fraction,
        // so 0.5 is added to round to the nearest, or a product just under 1020 would be stored as
        // 1019.
        storeDecimalHundredths(LIB.LENGTH, sizeof LIB.LENGTH, static_cast<std::int64_t>(e->length * 100 + 0.5));
        put(LIB.TEXT, e->text);
        if (LibraryFile().add() != Status::Ok) return failed("the library's types", LibraryFile());
    }
    std::optional<Interruption> refused = transaction.commit("the library's types");
    // True only after the commit succeeded, as the closing message to the user relies on it.
    wrote = !refused;
    return refused;
}

// Reads structure `name` of the project into STR and holds it; the outcome when it cannot be.
std::optional<StructureOutcome> holdStructure(double project, const std::string& name, int waitSeconds) {
    // An empty result means the hold was taken, and the caller must release it; a returned outcome
    // means there is nothing to release.
    clearBuffers(StructureFile());
    STR.PROJECT_NO = project;
    put(STR.STRUCTURE, name);
    if (StructureFile().getByKey(STR_STRUCTURE_KEY) != Status::Ok)
        return StructureOutcome{name, Result::NotWritten, "cannot be read: " + errorText()};
    switch (StructureFile().hold(waitSeconds)) {
        case Status::Ok: return std::nullopt;
        case Status::ParentHeld:
            return StructureOutcome{name, Result::Held, "another station has its elements or keys open"};
        default: return StructureOutcome{name, Result::NotWritten, "cannot be held: " + errorText()};
    }
}

// A structure that exists, replaced under its hold: its elements and keys, then the structure.
// From a database it becomes a table with the database's checks in its narrative, keeping the
// rest of what it says (a check that no longer fits beside it is named in `leftOut`); from a
// document (`whole`) it is as the document has it.
std::optional<Interruption> replaceHeld(double project, const model::DictionaryStructure& s, bool whole,
                                        std::vector<std::string>& leftOut) {
    const std::vector<const model::DictionaryStructure*> one{&s};
    // Elements, keys and the structure record are committed one after another. A stop in between
    // leaves new children beside the old record, and a repeated replacement writes all three
    // again.
    if (auto stop = writeElements(project, one)) return stop;
    if (auto stop = writeKeys(project, one)) return stop;
    clearBuffers(StructureFile());
    STR.PROJECT_NO = project;
    put(STR.STRUCTURE, s.name);
    // The stored record is read back so that the fields not set below, such as the description and
    // status, keep their values when a database import writes it.
    if (StructureFile().getByKey(STR_STRUCTURE_KEY) != Status::Ok) return failed("the structure", StructureFile());
    if (whole) {
        fillStructure(project, s);
    } else {
        model::TableNarrative narrative = model::parseNarrative(dictionaryText(StructureFile(), kMemoField));
        // Only the checks are taken from the import; the other parts of the stored narrative stay.
        narrative.checks = model::parseNarrative(s.narrative).checks;
        // The size is measured on the converted text, as that is what the field holds. Checks are
        // dropped from the end, one at a time, until the rest fits or none is left.
        while (!narrative.checks.empty() && cp437::fromUtf8(model::narrativeText(narrative)).size() > STRUCTURE_NARRATIVE_SIZE) {
            // The message must be built before pop_back(), which destroys the check it names.
            leftOut.push_back(s.name + ": check (" + narrative.checks.back().expression + "): its narrative holds " +
                              std::to_string(STRUCTURE_NARRATIVE_SIZE) + " characters beside what it says already");
            narrative.checks.pop_back();
        }
        put(STR.CATEGORY, s.category);
        put(STR.NARRATIVE, model::narrativeText(narrative));
    }
    FileTransaction transaction(StructureFile());
    if (auto refused = transaction.begin("the structure")) return refused;
    if (StructureFile().put() != Status::Ok) return failed("the structure", StructureFile());
    return transaction.commit("the structure");
}

// Keeps the project record held until the scope ends, whichever return ends it, and releases only
// a hold that take() obtained.
class ProjectHold {
public:
    ~ProjectHold() {
        if (held_) ProjectFile().release();
    }
    Status take(int seconds) {
        const Status s = ProjectFile().hold(seconds);
        held_ = s == Status::Ok;
        return s;
    }

private:
    bool held_ = false;
};

// What a stop or failure leaves, for the user.
std::string whatWasWritten(bool typesWritten, std::size_t added, bool addedWritten, std::size_t replaced) {
    // With 3 new structures not written, none replaced and the types written, the text is "none of
    // the 3 new structures was added, the library's types were written; running the same import
    // again completes it".
    std::string out;
    if (addedWritten) out = "the " + std::to_string(added) + " new structures were added";
    else if (added > 0) out = "none of the " + std::to_string(added) + " new structures was added";
    if (replaced > 0) out += std::string(out.empty() ? "" : ", ") + std::to_string(replaced) + " were replaced";
    if (typesWritten) out += std::string(out.empty() ? "" : ", ") + "the library's types were written";
    return (out.empty() ? "nothing was written" : out) + "; running the same import again completes it";
}

}  // namespace

ImportOutcome importStructures(double project, const std::vector<model::DictionaryStructure>& structures,
                               const std::vector<model::DictionaryLibraryEntry>& types, const ImportOptions& options) {
    ImportOutcome out;
    // Used only before the first record is written; the outcomes per structure are dropped because
    // none of them was carried out.
    const auto fail = [&](ImportOutcome::Result result, std::string error) {
        out.result = result;
        out.error = std::move(error);
        out.structures.clear();
        return out;
    };
    std::string error;
    bool missing = false;
    // The project file is opened for reading even in a real run, since the import needs an
    // existing project and never adds one.
    if (!openForReading(ProjectFile(), missing, error)) return fail(ImportOutcome::Result::FileError, error);
    const std::string noProject = "project " + formatNumber(project) + " does not exist";
    if (missing) return fail(ImportOutcome::Result::NoSuchProject, noProject);
    // A dry run writes nothing, and makes no file either.
    for (RecordFile* file : {&StructureFile(), &ElementsFile(), &KeysIndxFile(), &LibraryFile()}) {
        // A dry run sets `missing` here but does not look at it, so a file that does not exist yet
        // is no error.
        const bool opened = options.dryRun ? openForReading(*file, missing, error) : openForWriting(*file, error);
        if (!opened) return fail(ImportOutcome::Result::FileError, error);
    }

    clearBuffers(ProjectFile());
    PRO.PROJECT_NO = project;
    switch (ProjectFile().getByKey(PRO_PROJECT_KEY)) {
        case Status::Ok: break;
        case Status::RecordNotFound: return fail(ImportOutcome::Result::NoSuchProject, noProject);
        default: return fail(ImportOutcome::Result::FileError, fileError(ProjectFile()));
    }
    // Declared here so that the hold spans the comparison of names and all the writes, and ends at
    // whichever return follows.
    ProjectHold hold;
    if (const Status s = hold.take(options.waitSeconds); s == Status::ParentHeld)
        return fail(ImportOutcome::Result::ProjectHeld, "project " + formatNumber(project) +
                                                            " is being updated by another station (its structures are open); try again later");
    else if (s != Status::Ok)
        return fail(ImportOutcome::Result::FileError, fileError(ProjectFile()));

    // The project's structures by name without case: a new one may not meet one of them.
    std::map<std::string, std::string> existing;
    // The callback finds each record in the shared STR buffer. The map leads from the lower-case
    // name to the stored spelling, which the comparison below needs.
    if (!readProjectRecords(StructureFile(), STR_STRUCTURE_KEY, project, [&] {
            const std::string name = dictionaryText(StructureFile(), StructureField::STRUCTURE);
            existing.emplace(lower(name), name);
        }, error))
        return fail(ImportOutcome::Result::FileError, error);

    std::vector<const model::DictionaryStructure*> added, replaced;
    for (const model::DictionaryStructure& s : structures) {
        // With "Kunden" stored, "KUNDEN" is found but spelled otherwise and is refused even with
        // the replace option; "Kunden" goes on to the replace check, and an unknown name is added.
        const auto found = existing.find(lower(s.name));
        if (found == existing.end()) {
            // Added and Replaced are entered as if the writes had succeeded. A dry run returns
            // them as its forecast, while a real run corrects them below when a write fails.
            out.structures.push_back({s.name, Result::Added, ""});
            added.push_back(&s);
        } else if (found->second != s.name) {
            out.structures.push_back({s.name, Result::Exists, "it meets the structure \"" + found->second +
                                                                  "\" but for case, which the databases cannot tell apart"});
        } else if (!options.replace) {
            out.structures.push_back({s.name, Result::Exists, "it exists already (--replace replaces it)"});
        } else if (std::optional<StructureOutcome> refused = holdStructure(project, s.name, options.waitSeconds)) {
            out.structures.push_back(std::move(*refused));
        } else {
            StructureFile().release();  // tried; a real run takes it again while it writes the structure
            out.structures.push_back({s.name, Result::Replaced, ""});
            // Entered in the same order as the Replaced outcomes, which the write loop relies on
            // to pair the two lists. The pointers refer to the caller's vector, which must not
            // change meanwhile.
            replaced.push_back(&s);
        }
    }

    bool typesWritten = false;
    std::optional<Interruption> stopped = writeTypes(types, options.dryRun, out.leftOut, typesWritten);
    if (options.dryRun) return out;

    if (!stopped && !added.empty()) {
        // The children go first and the structure records last; each step runs only if the one
        // before it succeeded.
        stopped = writeElements(project, added);
        if (!stopped) stopped = writeKeys(project, added);
        if (!stopped) stopped = addStructures(project, added);
    }
    // Taken before the replacements, whose own failure would also set `stopped` though the new
    // structures are in.
    const bool addedWritten = !stopped;
    std::size_t nextReplaced = 0, replacedDone = 0;
    for (StructureOutcome& o : out.structures) {
        if (o.result == Result::Added && !addedWritten) o = {o.name, Result::NotWritten, "not added"};
        if (o.result != Result::Replaced) continue;
        // The loop goes on after a stop without writing, so that each remaining outcome is
        // corrected and none still claims a replacement.
        if (stopped) {
            o = {o.name, Result::NotWritten, "not replaced"};
            continue;
        }
        // The index moves on before the hold is tried, so a structure refused there does not shift
        // the pairing for those after it.
        const model::DictionaryStructure& s = *replaced[nextReplaced++];
        // The hold was released after the first try, so another station may have taken it since.
        // That costs this structure alone and does not stop the run.
        if (std::optional<StructureOutcome> refused = holdStructure(project, s.name, options.waitSeconds)) {
            o = std::move(*refused);
            continue;
        }
        stopped = replaceHeld(project, s, options.wholeStructures, out.leftOut);
        // Released before the result is looked at, so the hold ends after a failure as well.
        StructureFile().release();
        if (stopped) o = {o.name, Result::NotWritten, "not replaced"};
        else ++replacedDone;
    }
    if (stopped) {
        out.result = stopped->signal ? ImportOutcome::Result::Stopped : ImportOutcome::Result::Failed;
        out.signal = stopped->signal;
        // A signal leaves no failure text, so the message then consists only of what was written.
        out.error = (stopped->failure.empty() ? "" : stopped->failure + "; ") +
                    whatWasWritten(typesWritten, added.size(), addedWritten, replacedDone);
    }
    return out;
}

}  // namespace zeb::commands
