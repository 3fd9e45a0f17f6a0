/*
 * Reads dictionary records through the shared buffers of the five files and copies them out as
 * UTF-8 models. A sequential read opens the file, positions on a key, then steps with next() and
 * runs a callback while the record is in the buffers, so a callback must copy what it keeps.
 * loadProjectDictionary takes the project, then its structures, then the elements and keys that
 * find their structure by name; loadDesign adds the library and has the schema designed from both.
 * bindCommandStorage has to run before the rest.
 */
#include "commands/project_dictionary_load.h"

#include <charconv>
#include <unordered_map>
#include <utility>

#include "model/files.h"
#include "model/project_schema.h"
#include "runtime/core/cp437.h"
#include "runtime/core/decimal.h"
#include "runtime/records/postgres_driver.h"
#include "runtime/records/records_met.h"
#include "runtime/records/storage_choice.h"
#include "runtime/text/strings.h"

namespace zeb::commands {
namespace {

std::string fileError(RecordFile& file) { return file.name() + ": " + errorText(); }

// The name of a child's structure as a lookup key: the raw bytes without padding.
std::string nameKey(std::string_view bytes) { return std::string(clip(bytes)); }

// Reads on from a sequence just positioned (`positioned` is the status of that step).
bool readOn(RecordFile& file, Status positioned, const std::function<bool()>& each, std::string& error) {
    // Positioning delivers no record to the callback; the first one comes from next() below. A
    // failed positioning is reported just as a failed read is.
    if (positioned != Status::Ok) {
        error = fileError(file);
        return false;
    }
    RecordsMet met;
    for (;;) {
        Status s = file.next();
        if (s == Status::NoRecord) return true;
        // The status of meet replaces that of the read, so a record it refuses ends the pass as an
        // error before the callback sees it.
        if (s == Status::Ok) s = met.meet(file);
        if (s != Status::Ok) {
            error = fileError(file);
            return false;
        }
        // A callback that returns false has seen enough: that is a normal end, not a failure.
        if (!each()) return true;
    }
}

}  // namespace

bool bindCommandStorage(std::string& error, StorageUse use) {
    StorageChoice choice = chooseStorage();
    if (!choice.driver) {
        error = choice.error.empty() ? std::string("no storage for the dictionary files") : choice.error;
        return false;
    }
    // The schema name is copied now because the driver is moved away just below; after that
    // `server` is only tested for null.
    const auto* server = dynamic_cast<const PostgresDriver*>(choice.driver.get());
    const std::string schema = server ? server->settings().schema : std::string();
    bindDictionaryFiles(std::move(choice.driver));
    if (use != StorageUse::Reading || !server) return true;
    std::string names;
    // One existing table is enough: the first file found ends the check with success, and the
    // error below is reached only when all five are missing. A file that cannot be opened for
    // another reason fails at once with its own error.
    for (RecordFile* file : {&ProjectFile(), &StructureFile(), &ElementsFile(), &KeysIndxFile(), &LibraryFile()}) {
        bool missing = false;
        if (!openForReading(*file, missing, error)) return false;
        if (!missing) return true;
        names += (names.empty() ? "" : ", ") + file->name();
    }
    error = "the server's schema \"" + schema + "\" holds none of the dictionary's tables (" + names + "); " +
            kSchemaSetting + " names the schema";
    return false;
}

// A true result does not mean the file is open: callers must look at `missing` too. A file that is
// already open counts as success, so several readers can each call this in turn.
bool openForReading(RecordFile& file, bool& missing, std::string& error) {
    missing = false;
    switch (file.open(OpenMode::Shared)) {
        case Status::Ok:
        case Status::AlreadyOpen:
            return true;
        case Status::FileNotFound:
            missing = true;
            return true;
        default:
            error = fileError(file);
            return false;
    }
}

bool openForWriting(RecordFile& file, std::string& error) {
    bool missing = false;
    if (!openForReading(file, missing, error)) return false;
    if (!missing) return true;
    // Creating comes only after the open found no file, so existing data is not made anew. The new
    // file still has to be opened, and the error text is that of whichever step failed.
    if (file.create() != Status::Ok || file.open(OpenMode::Shared) != Status::Ok) {
        error = fileError(file);
        return false;
    }
    return true;
}

bool readProjectRecords(RecordFile& file, int key, double project, const std::function<void()>& each,
                        std::string& error) {
    bool missing = false;
    if (!openForReading(file, missing, error)) return false;
    if (missing) return true;
    // The position is sought from what the buffers hold, so they are cleared and only the project
    // number is set. `projectNo` refers into the record buffer and therefore shows the number of
    // each record read later.
    clearBuffers(file);
    const FieldRef projectNo = fieldOf(file, 0);
    storeReal(projectNo.data, project);
    return readOn(file, file.setWithin(key, 1), [&] {
        // Records come in key order, so the first one with another number ends the pass: with 7,
        // 7, 8 in the file and project 7 wanted, `each` runs twice and the 8 stops it.
        if (loadReal(projectNo.data) != project) return false;
        each();
        return true;
    }, error);
}

bool readAllRecords(RecordFile& file, int key, const std::function<void()>& each, std::string& error) {
    bool missing = false;
    if (!openForReading(file, missing, error)) return false;
    if (missing) return true;
    return readOn(file, file.set(key), [&] {
        each();
        return true;
    }, error);
}

// The padding is cut while the text is still code page 437, then the rest is converted.
std::string dictionaryText(std::string_view bytes) { return cp437::toUtf8(clip(bytes)); }

std::string dictionaryText(const RecordFile& file, int field) {
    // A stored text takes precedence over the buffers. It is only clipped, not converted, because
    // it is already in the form the caller gets.
    if (const std::optional<std::string_view> stored = file.storedText(field)) return std::string(clip(*stored));
    const RecordBuffers b = file.buffers();
    // The memo lies in a buffer of its own and has no entry in the layout's fields, so it must be
    // handled before `field` is used as an index.
    if (field == kMemoField) return dictionaryText(std::string_view(reinterpret_cast<const char*>(b.memo.data()), b.memo.size()));
    const FieldDecl& f = file.layout().fields[static_cast<std::size_t>(field)];
    return dictionaryText(std::string_view(reinterpret_cast<const char*>(b.record.data()) + f.offset, f.size));
}

LoadOutcome loadProjectDictionary(double project, model::ProjectDictionary& out) {
    out = {};
    LoadOutcome outcome;
    // Failures leave through here, so a dictionary filled halfway is emptied before the caller
    // sees it.
    auto fail = [&](LoadOutcome::Result result, std::string error) {
        out = {};
        outcome.result = result;
        outcome.error = std::move(error);
        return outcome;
    };
    std::string error;
    bool missing = false;
    if (!openForReading(ProjectFile(), missing, error)) return fail(LoadOutcome::Result::FileError, error);
    // A missing PROJECT file is treated as a missing record: the user reads that the project does
    // not exist, not that a file failed. The lookup runs only when the file is open.
    const Status found = missing ? Status::RecordNotFound : [&] {
        clearBuffers(ProjectFile());
        PRO.PROJECT_NO = project;
        return ProjectFile().getByKey(PRO_PROJECT_KEY);
    }();
    if (found == Status::RecordNotFound)
        return fail(LoadOutcome::Result::NoSuchProject, "project " + formatNumber(project) + " does not exist");
    if (found != Status::Ok) return fail(LoadOutcome::Result::FileError, fileError(ProjectFile()));
    out.number = project;
    out.name = dictionaryText(ProjectFile(), ProjectField::PROJECT_NAME);

    // Each file is read once along its key from the project's first record; children find their
    // structure by name, so a child whose structure is gone is simply not placed.
    std::unordered_map<std::string, std::size_t> byName;
    const bool structures = readProjectRecords(StructureFile(), STR_STRUCTURE_KEY, project, [&] {
        model::DictionaryStructure& s = out.structures.emplace_back();
        s.name = dictionaryText(StructureFile(), StructureField::STRUCTURE);
        s.description = dictionaryText(StructureFile(), StructureField::DESCRIPTION);
        s.category = dictionaryText(StructureFile(), StructureField::CATEGORY);
        s.status = STR.STATUS != 0;
        s.narrative = dictionaryText(StructureFile(), kMemoField);
        // An index is kept rather than a pointer, because a growing vector moves its structures.
        // The key is the raw clipped name, the same form the children's lookup uses, not the
        // converted `s.name`. Should a name come twice, emplace keeps the first.
        byName.emplace(nameKey(text(STR.STRUCTURE)), out.structures.size() - 1);
    }, error);
    if (!structures) return fail(LoadOutcome::Result::FileError, error);

    // The children of `file` (field 1: their structure's name), each given to `add` with its
    // structure.
    auto readChildren = [&](RecordFile& file, int key, const std::function<void(model::DictionaryStructure&)>& add) {
        // This refers into the child file's record buffer, so the lookup below sees the structure
        // name of whichever record was just read.
        const FieldRef structure = fieldOf(file, 1);
        return readProjectRecords(file, key, project, [&] {
            const auto owner = byName.find(nameKey(stringOf(structure.data, structure.size)));
            if (owner != byName.end()) add(out.structures[owner->second]);
        }, error);
    };
    // The keys are read only when the elements were read without error, so `error` holds the
    // reason of the first failure.
    const bool children = readChildren(ElementsFile(), ELE_ELEMENT_KEY, [](model::DictionaryStructure& s) {
        model::DictionaryElement& e = s.elements.emplace_back();
        e.name = dictionaryText(ElementsFile(), ElementsField::ELEMENT);
        e.description = dictionaryText(ElementsFile(), ElementsField::DESCRIPTION);
        e.fieldUsed = ELE.FIELDUSED != 0;
        e.dataType = dictionaryText(ElementsFile(), ElementsField::DATATYPE);
        e.format = dictionaryText(ElementsFile(), ElementsField::FORMAT);
        e.length = ELE.LENGTH;
        e.use = dictionaryText(ElementsFile(), ElementsField::USE);
        e.column = ELE.COLUMN;
        e.rules = dictionaryText(ElementsFile(), ElementsField::RULES_TEXT);
        e.comments = dictionaryText(ElementsFile(), kMemoField);
    }) && readChildren(KeysIndxFile(), KIN_KEY_IDX_KEY, [](model::DictionaryStructure& s) {
        model::DictionaryKey& k = s.keys.emplace_back();
        k.name = dictionaryText(KeysIndxFile(), KeysIndxField::KEY_INDEX_NAME);
        k.description = dictionaryText(KeysIndxFile(), KeysIndxField::DESCRIPTION);
        k.element = dictionaryText(KeysIndxFile(), KeysIndxField::ELEMENT);
        k.order = dictionaryText(KeysIndxFile(), KeysIndxField::ASC_DESC);
        k.type = dictionaryText(KeysIndxFile(), KeysIndxField::TYPE_OF_INDEX);
        k.comments = dictionaryText(KeysIndxFile(), kMemoField);
    });
    if (!children) return fail(LoadOutcome::Result::FileError, error);
    for (model::DictionaryStructure& s : out.structures) {
        std::vector<model::DictionaryElement> ordered;
        // inColumnOrder gives pointers to the elements in `s`, so they are copied into a second
        // vector first; replacing `s.elements` inside the loop would leave the remaining pointers
        // dangling.
        for (const model::DictionaryElement* e : model::inColumnOrder(s)) ordered.push_back(*e);
        s.elements = std::move(ordered);
    }
    return outcome;
}

bool loadLibrary(std::vector<model::DictionaryLibraryEntry>& out, std::string& error) {
    out.clear();
    return readAllRecords(LibraryFile(), LIB_LIB_KEY, [&] {
        model::DictionaryLibraryEntry& entry = out.emplace_back();
        entry.name = dictionaryText(LibraryFile(), LibraryField::FIELD_TYPE_DEF);
        entry.dataType = dictionaryText(LibraryFile(), LibraryField::DATATYPE);
        entry.format = dictionaryText(LibraryFile(), LibraryField::FORMAT);
        // The library's length is a packed decimal read as a whole count of hundredths: 1050
        // becomes 10.5. Bytes that yield no number give a length of 0.
        const std::optional<std::int64_t> hundredths = loadDecimalHundredths(LIB.LENGTH, sizeof LIB.LENGTH);
        entry.length = hundredths ? static_cast<double>(*hundredths) / 100 : 0;
        entry.text = dictionaryText(LibraryFile(), kMemoField);
    }, error);
}

std::string formatNumber(double value) {
    char digits[32];
    // to_chars without a format picks the shortest text that reads back the same, which for a very
    // large value can be in exponent form (1e+23). It writes no terminator, so the string is built
    // from the two ends.
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    return ec == std::errc() ? std::string(digits, end) : std::string("0");
}

LoadOutcome loadDesign(double project, model::SqlDialect dialect, model::ProjectDictionary& dictionary,
                       model::DesignedSchema& design) {
    LoadOutcome outcome = loadProjectDictionary(project, dictionary);
    if (!outcome) return outcome;
    std::vector<model::DictionaryLibraryEntry> library;
    // When the library fails, `dictionary` stays filled and `design` is untouched, so callers must
    // go by the outcome. The reason is written straight into it.
    if (!loadLibrary(library, outcome.error)) {
        outcome.result = LoadOutcome::Result::FileError;
        return outcome;
    }
    design = model::designSchema(dictionary, library, dialect);
    return outcome;
}

}  // namespace zeb::commands
