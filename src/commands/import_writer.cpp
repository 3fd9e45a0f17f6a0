#include "commands/import_writer.h"

#include <utility>

#include "commands/project_dictionary_load.h"
#include "model/files.h"
#include "model/structure_children.h"
#include "model/work_list.h"
#include "model/work_list_file.h"
#include "runtime/core/cp437.h"

namespace zeb::commands {
namespace {

using Result = StructureOutcome::Result;

constexpr int kCommitWaitSeconds = 2;  // as the forms wait for a child file's transaction
constexpr std::size_t kLineSize = 0;   // the lists are never shown

template <std::size_t N>
void put(char (&field)[N], const std::string& utf8) {
    setText(field, cp437::fromUtf8(utf8));
}

std::string noLine() { return {}; }

std::string fileError(RecordFile& file) { return file.name() + ": " + errorText(); }

void fillStructure(const model::DictionaryStructure& s) {
    clearBuffers(StructureFile());
    STR.PROJECT_NO = PRO.PROJECT_NO;
    put(STR.STRUCTURE, s.name);
    put(STR.DESCRIPTION, s.description);
    put(STR.CATEGORY, s.category);
    STR.STATUS = s.status ? 1 : 0;
    put(STR.NARRATIVE, s.narrative);
}

std::string commitFailure(const char* what, const CommitOutcome& outcome) {
    switch (outcome.result) {
        case CommitOutcome::Result::Written: return "";
        case CommitOutcome::Result::TransactionBusy:
            return std::string(what) + " not written: another station is saving a transaction; try again";
        default: return std::string(what) + " not written: " + outcome.errorText;
    }
}

// Makes the children of the structure in STR (in `file` by `key`) the `count` records that
// `fill(n)` puts into the child buffers, in one transaction. "" when written, else the reason.
template <class Fill>
std::string commitStructureChildren(const char* what, RecordFile& file, int key, std::size_t count, Fill fill) {
    const ChildFamily family = structureChildren(file, key, noLine);
    WorkList list(file.layout(), key, kLineSize);
    for (std::size_t n = 0; n < count; ++n) {
        clearBuffers(file);
        family.copyParentKey();
        fill(n);
        if (list.add(noLine(), file.buffers(), "") != Status::Ok) return std::string(what) + " not written: " + errorText();
    }
    return commitFailure(what, commitChildren(list, family, kCommitWaitSeconds));
}

std::string writeChildren(const model::DictionaryStructure& s) {
    std::string failed = commitStructureChildren("elements", ElementsFile(), ELE_ELEMENT_KEY, s.elements.size(), [&](std::size_t n) {
        const model::DictionaryElement& e = s.elements[n];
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
    });
    if (!failed.empty()) return failed;
    return commitStructureChildren("keys", KeysIndxFile(), KIN_KEY_IDX_KEY, s.keys.size(), [&](std::size_t n) {
        const model::DictionaryKey& k = s.keys[n];
        put(KIN.KEY_INDEX_NAME, k.name);
        put(KIN.DESCRIPTION, k.description);
        put(KIN.ELEMENT, k.element);
        put(KIN.ASC_DESC, k.order);
        put(KIN.TYPE_OF_INDEX, k.type);
        put(KIN.COMMENTS, k.comments);
    });
}

// Reads structure `name` of the project into STR and holds it; the outcome when it cannot be.
std::optional<StructureOutcome> holdStructure(const std::string& name, int waitSeconds) {
    clearBuffers(StructureFile());
    STR.PROJECT_NO = PRO.PROJECT_NO;
    put(STR.STRUCTURE, name);
    if (StructureFile().getByKey(STR_STRUCTURE_KEY) != Status::Ok)
        return StructureOutcome{name, Result::Failed, "cannot be read: " + errorText()};
    switch (StructureFile().hold(waitSeconds)) {
        case Status::Ok: return std::nullopt;
        case Status::ParentHeld:
            return StructureOutcome{name, Result::Held, "another station has its elements or keys open"};
        default: return StructureOutcome{name, Result::Failed, "cannot be held: " + errorText()};
    }
}

// The children of a held structure written, and the hold given back.
StructureOutcome writeHeld(const model::DictionaryStructure& s, Result done, int waitSeconds) {
    if (std::optional<StructureOutcome> refused = holdStructure(s.name, waitSeconds)) return *refused;
    const std::string failed = writeChildren(s);
    StructureFile().release();
    if (!failed.empty()) return {s.name, Result::Failed, failed};
    return {s.name, done, ""};
}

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

}  // namespace

ImportOutcome importStructures(double project, const std::vector<model::DictionaryStructure>& structures,
                               const ImportOptions& options) {
    ImportOutcome out;
    const auto fail = [&](ImportOutcome::Result result, std::string error) {
        out.result = result;
        out.error = std::move(error);
        out.structures.clear();
        return out;
    };
    std::string error;
    bool missing = false;
    if (!openForReading(ProjectFile(), missing, error)) return fail(ImportOutcome::Result::FileError, error);
    const std::string noProject = "project " + formatNumber(project) + " does not exist";
    if (missing) return fail(ImportOutcome::Result::NoSuchProject, noProject);
    // A dry run writes nothing, and makes no file either.
    bool noStructures = false;
    for (RecordFile* file : {&StructureFile(), &ElementsFile(), &KeysIndxFile()}) {
        const bool opened = options.dryRun ? openForReading(*file, missing, error) : openForWriting(*file, error);
        if (!opened) return fail(ImportOutcome::Result::FileError, error);
        if (file == &StructureFile()) noStructures = options.dryRun && missing;
    }

    clearBuffers(ProjectFile());
    PRO.PROJECT_NO = project;
    switch (ProjectFile().getByKey(PRO_PROJECT_KEY)) {
        case Status::Ok: break;
        case Status::RecordNotFound: return fail(ImportOutcome::Result::NoSuchProject, noProject);
        default: return fail(ImportOutcome::Result::FileError, fileError(ProjectFile()));
    }
    ProjectHold hold;
    if (!options.dryRun) {
        if (const Status s = hold.take(options.waitSeconds); s == Status::ParentHeld)
            return fail(ImportOutcome::Result::ProjectHeld,
                        "project " + formatNumber(project) +
                            " is being updated by another station (its structures are open); try again later");
        else if (s != Status::Ok)
            return fail(ImportOutcome::Result::FileError, fileError(ProjectFile()));
    }

    const ChildFamily family = projectStructures(noLine);
    WorkList list(StructureLayout, STR_STRUCTURE_KEY, kLineSize);
    if (!noStructures) {
        if (loadChildren(list, family) != Status::Ok) return fail(ImportOutcome::Result::FileError, fileError(StructureFile()));
    }

    // Structures that exist: left alone, or their children replaced now, under their hold.
    std::vector<const model::DictionaryStructure*> added;
    for (const model::DictionaryStructure& s : structures) {
        fillStructure(s);
        const std::size_t existing = list.findByKey(StructureFile().buffers());
        if (existing == 0) {
            out.structures.push_back({s.name, Result::Added, ""});
            added.push_back(&s);
            if (!options.dryRun && list.add(noLine(), StructureFile().buffers(), "") != Status::Ok)
                return fail(ImportOutcome::Result::FileError, "the list of structures: " + errorText());
            continue;
        }
        if (!options.replace) {
            out.structures.push_back({s.name, Result::Exists, "it exists already (--replace replaces it)"});
            continue;
        }
        if (options.dryRun) {
            out.structures.push_back({s.name, Result::Replaced, ""});
            continue;
        }
        StructureOutcome done = writeHeld(s, Result::Replaced, options.waitSeconds);
        if (done.result == Result::Replaced) {
            // From a database the structure keeps its description, narrative and status and
            // becomes a table; from a document it is as the document has it.
            list.read(existing, StructureFile().buffers());
            if (options.wholeStructures)
                fillStructure(s);
            else
                put(STR.CATEGORY, s.category);
            list.putBack(noLine(), StructureFile().buffers());
        }
        out.structures.push_back(std::move(done));
    }
    if (options.dryRun) return out;

    // The new structures (and the category of replaced ones) in one commit of the project's
    // structures, then each new structure's children under its hold.
    const std::string failed = commitFailure("structures", commitChildren(list, family, kCommitWaitSeconds));
    for (StructureOutcome& o : out.structures) {
        if (!failed.empty() && o.result == Result::Added) o = {o.name, Result::Failed, failed};
        if (!failed.empty() && o.result == Result::Replaced) o.detail = "its category is unchanged: " + failed;
    }
    if (!failed.empty()) return out;
    std::size_t next = 0;
    for (StructureOutcome& o : out.structures) {
        if (o.result != Result::Added) continue;
        o = writeHeld(*added[next++], Result::Added, options.waitSeconds);
        if (o.result == Result::Held) o.detail = "added, but its elements and keys are not: " + o.detail;
        if (o.result == Result::Failed) o.detail = "structure added; " + o.detail;
    }
    return out;
}

}  // namespace zeb::commands
