/*
 * Reads the dictionary's records into memory and compares them with one another and with the
 * documented text forms. lintDictionary fills a Files through readFiles, refuses a project number
 * that no record bears, and hands the rows to Checks, whose constructor builds the lookup sets the
 * passes share. The passes only append to one list of findings, so the order in which run() calls
 * them is the order of the report. lintKindName and lintLine turn a finding into words for its
 * reader.
 */
#include "commands/lint_findings.h"

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

#include "model/schema_fields.h"
#include "commands/project_dictionary_load.h"
#include "model/files.h"
#include "runtime/core/decimal.h"
#include "runtime/text/strings.h"

namespace zeb::commands {
namespace {

// Names are kept as the buffers hold them (code page 437, without trailing blanks) for the
// comparisons, and turned into UTF-8 for the messages.
struct Name {
    std::string bytes;
    std::string shown() const { return dictionaryText(bytes); }
};
Name nameOf(std::string_view field) { return {std::string(clip(field))}; }

struct ProjectRow {
    double number;
    Name name;
};
struct StructureRow {
    double project;
    Name name;
    std::string category, narrative;  // UTF-8
};
struct ElementRow {
    double project;
    Name structure, name, dataType, format;
    double length;
    std::string rules;  // UTF-8
};
struct KeyRow {
    double project;
    Name structure, name, element;
    std::string type, comments;  // UTF-8
};
struct LibraryRow {
    Name name, dataType, format;
    // Empty when the stored length could not be read as a decimal; libraryDrift then counts the
    // length as different.
    std::optional<std::int64_t> hundredths;
    std::string text;  // UTF-8
};

// The rows own copies of the fields they need, so the checks no longer depend on the record
// buffers, and pointers to rows stay good as long as these lists are not changed.
struct Files {
    std::vector<ProjectRow> projects;
    std::vector<StructureRow> structures;
    std::vector<ElementRow> elements;
    std::vector<KeyRow> keys;
    std::vector<LibraryRow> library;
};

// Reads `file` whole, or only the records of project `project`.
bool readScope(RecordFile& file, int key, std::optional<double> project, const std::function<void()>& take,
               std::string& error) {
    return project ? readProjectRecords(file, key, *project, take, error) : readAllRecords(file, key, take, error);
}

// The reads are chained with &&, so the first one that fails ends the rest and its reason stays in
// `error`. The take functions copy from the record buffer of the file being read.
bool readFiles(std::optional<double> project, Files& f, std::string& error) {
    return readScope(ProjectFile(), PRO_PROJECT_KEY, project, [&] {
               f.projects.push_back({PRO.PROJECT_NO, nameOf(text(PRO.PROJECT_NAME))});
           }, error) &&
           readScope(StructureFile(), STR_STRUCTURE_KEY, project, [&] {
               f.structures.push_back({STR.PROJECT_NO, nameOf(text(STR.STRUCTURE)),
                                       dictionaryText(StructureFile(), StructureField::CATEGORY),
                                       dictionaryText(StructureFile(), kMemoField)});
           }, error) &&
           readScope(ElementsFile(), ELE_ELEMENT_KEY, project, [&] {
               f.elements.push_back({ELE.PROJECT_NO, nameOf(text(ELE.STRUCTURE)), nameOf(text(ELE.ELEMENT)),
                                     nameOf(text(ELE.DATATYPE)), nameOf(text(ELE.FORMAT)), ELE.LENGTH,
                                     dictionaryText(ElementsFile(), ElementsField::RULES_TEXT)});
           }, error) &&
           readScope(KeysIndxFile(), KIN_KEY_IDX_KEY, project, [&] {
               f.keys.push_back({KIN.PROJECT_NO, nameOf(text(KIN.STRUCTURE)), nameOf(text(KIN.KEY_INDEX_NAME)),
                                 nameOf(text(KIN.ELEMENT)), dictionaryText(KeysIndxFile(), KeysIndxField::TYPE_OF_INDEX),
                                 dictionaryText(KeysIndxFile(), kMemoField)});
           }, error) &&
           readScope(LibraryFile(), LIB_LIB_KEY, std::nullopt, [&] {
               // Library entries belong to no project, so the library is read whole even for a
               // single project. Drift needs that, and it also means that findings about the
               // library itself appear in a project's report.
               f.library.push_back({nameOf(text(LIB.FIELD_TYPE_DEF)), nameOf(text(LIB.DATATYPE)),
                                    nameOf(text(LIB.FORMAT)),
                                    loadDecimalHundredths(LIB.LENGTH, sizeof LIB.LENGTH),
                                    dictionaryText(LibraryFile(), kMemoField)});
           }, error);
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

using StructureId = std::pair<double, std::string>;  // project, name bytes

class Checks {
public:
    // `f` is kept by reference and must outlive this object. elementsOf_ gets an entry only for a
    // structure that at least one element names, so a lookup in it may find nothing, and an entry
    // in it does not prove that the structure exists.
    explicit Checks(const Files& f) : f_(f) {
        for (const ProjectRow& p : f.projects) projects_.insert(p.number);
        for (const StructureRow& s : f.structures) structures_.insert({s.project, s.name.bytes});
        for (const ElementRow& e : f.elements) elementsOf_[{e.project, e.structure.bytes}].insert(e.name.bytes);
    }

    // To be called once, since it gives the list of findings away. The passes do not read each
    // other's findings, so one record can be told by several: two nameless elements of one
    // structure are near duplicates and also have empty names.
    std::vector<LintFinding> run() {
        orphans();
        keysWithoutElement();
        libraryDrift();
        nearDuplicates();
        emptyNames();
        schemaTexts();
        // A member is not moved by a plain return; without std::move the whole list would be
        // copied.
        return std::move(findings_);
    }

private:
    // `structure` is null for records that are not in a structure, and `project` is empty for
    // library entries; the finding then has an empty structure name or no project.
    void add(LintKind kind, std::string record, std::optional<double> project, const Name* structure,
             const Name& name, std::string message) {
        findings_.push_back({kind, std::move(record), project, structure ? structure->shown() : std::string(),
                             name.shown(), std::move(message)});
    }

    // Compares bytes exactly, case included: an element filed under "Orders" has no structure when
    // only "ORDERS" exists.
    bool structureExists(double project, const Name& name) const {
        return structures_.contains({project, name.bytes});
    }

    // Each record is checked against its direct owner only. When a project is missing but its
    // structure is there, the structure is told and its elements and keys are not, which keeps one
    // lost project from filling the report.
    void orphans() {
        for (const StructureRow& s : f_.structures)
            if (!projects_.contains(s.project))
                add(LintKind::StructureWithoutProject, "structure", s.project, nullptr, s.name,
                    "its project " + formatNumber(s.project) + " does not exist");
        for (const ElementRow& e : f_.elements)
            if (!structureExists(e.project, e.structure))
                add(LintKind::ElementWithoutStructure, "element", e.project, &e.structure, e.name,
                    "its structure " + quoted(e.structure.shown()) + " does not exist");
        for (const KeyRow& k : f_.keys)
            if (!structureExists(k.project, k.structure))
                add(LintKind::KeyWithoutStructure, "key", k.project, &k.structure, k.name,
                    "its structure " + quoted(k.structure.shown()) + " does not exist");
    }

    // A key names its element, or the elements of its columns (ddl_key_columns.h).
    void keysWithoutElement() {
        for (const KeyRow& k : f_.keys) {
            if (!structureExists(k.project, k.structure)) continue;  // told above
            // The field was clipped when read, so one of blanks only counts as empty too.
            if (k.element.bytes.empty()) {
                add(LintKind::KeyWithoutElement, "key", k.project, &k.structure, k.name, "it names no element");
                continue;
            }
            // Looked up once for all the key's columns. It may be the end iterator, when the
            // structure exists but has no elements; then each plain column is told as missing.
            const auto found = elementsOf_.find({k.project, k.structure.bytes});
            // Each missing column gives its own finding: a key on three columns of which two are
            // missing gives two. The names stay in the buffers' code page for the lookup and
            // become UTF-8 only in the message.
            for (const model::IndexColumn& column : model::keyColumnsOf(k.element.bytes, "")) {
                if (column.expression) continue;  // an expression names no element of its own
                if (found != elementsOf_.end() && found->second.contains(column.name)) continue;
                add(LintKind::KeyWithoutElement, "key", k.project, &k.structure, k.name,
                    "it names the element " + quoted(dictionaryText(column.name)) + ", which its structure does not have");
            }
        }
    }

    // An element copied from the library carries the entry's name; when none of the entries of
    // that name has the element's data type, format and length any more, one of them changed.
    void libraryDrift() {
        // Several entries may share a name, so each name leads to a list, in the order read.
        // Nameless entries are kept out, or each nameless element would be compared with them.
        std::unordered_map<std::string, std::vector<const LibraryRow*>> byName;
        for (const LibraryRow& l : f_.library)
            if (!l.name.bytes.empty()) byName[l.name.bytes].push_back(&l);
        for (const ElementRow& e : f_.elements) {
            const auto found = byName.find(e.name.bytes);
            if (found == byName.end()) continue;
            // Lengths are compared as whole hundredths, because a double seldom holds a decimal
            // fraction exactly: 0.29 * 100 comes out just under 29, and llround makes it 29, equal
            // to a library length stored as 0.29.
            const std::int64_t hundredths = std::llround(e.length * 100);
            std::string differences;
            bool same = false;
            for (const LibraryRow* l : found->second) {
                std::vector<std::string> d;
                if (l->dataType.bytes != e.dataType.bytes)
                    d.push_back("data type " + quoted(e.dataType.shown()) + " (library " + quoted(l->dataType.shown()) + ")");
                if (l->format.bytes != e.format.bytes)
                    d.push_back("format " + quoted(e.format.shown()) + " (library " + quoted(l->format.shown()) + ")");
                // An empty optional is unequal to any number, so an unreadable library length is a
                // difference and is named as such in the message.
                if (l->hundredths != hundredths)
                    d.push_back("length " + formatNumber(e.length) + " (library " +
                                (l->hundredths ? formatNumber(static_cast<double>(*l->hundredths) / 100) : "unreadable") + ")");
                // One entry that agrees in data type, format and length is enough; what was noted
                // about earlier entries is then dropped.
                if (d.empty()) {
                    same = true;
                    break;
                }
                // Only the first entry's differences are kept for the message. With library
                // lengths 10 and 20 and an element of 15, otherwise alike, the finding speaks of
                // both entries but shows 15 against 10.
                if (differences.empty())
                    for (const std::string& part : d) differences += (differences.empty() ? "" : ", ") + part;
            }
            if (same) continue;
            const std::string entries = found->second.size() == 1
                                            ? std::string("the library entry")
                                            : "every one of the " + std::to_string(found->second.size()) + " library entries";
            add(LintKind::LibraryDrift, "element", e.project, &e.structure, e.name,
                "differs from " + entries + " of its name: " + differences);
        }
    }

    // Names of one scope that only case or trailing blanks tell apart. Two records whose names
    // are equal in the buffers were stored with different trailing blanks by another tool.
    template <class Row>
    void nearDuplicatesIn(const std::vector<Row>& rows, const char* record, bool exactAllowed,
                          const std::function<StructureId(const Row&)>& scope,
                          const std::function<const Name&(const Row&)>& nameIn,
                          const std::function<const Name*(const Row&)>& structureOf,
                          const std::function<std::optional<double>(const Row&)>& projectOf) {
        // Keyed by project, scope and the name in upper case, so names that differ only in case
        // fall into one group. The map is ordered, so findings come out by that key and not in the
        // order read; inside a group the rows keep their read order.
        std::map<std::tuple<double, std::string, std::string>, std::vector<const Row*>> groups;
        for (const Row& r : rows) {
            const StructureId s = scope(r);
            groups[{s.first, s.second, upper(nameIn(r).bytes)}].push_back(&r);
        }
        for (const auto& [_, members] : groups) {
            if (members.size() < 2) continue;
            // The first row read is the measure for the others and gets no finding itself:
            // "ORDERS", "Orders" and "orders" in one project give two findings, both naming
            // "ORDERS".
            for (std::size_t i = 1; i < members.size(); ++i) {
                const Row& first = *members.front();
                const Row& other = *members[i];
                const bool exact = nameIn(first).bytes == nameIn(other).bytes;
                // An exact repeat is passed over only where the caller allows it; a member that
                // differs in case is still told.
                if (exact && exactAllowed) continue;
                add(exact ? LintKind::NamesDifferInTrailingBlanks : LintKind::NamesDifferInCase, record,
                    projectOf(other), structureOf(other), nameIn(other),
                    exact ? "another " + std::string(record) + " of the same name differs from it only in trailing blanks"
                          : "differs only in case from the " + std::string(record) + " " + quoted(nameIn(first).shown()));
            }
        }
    }

    void nearDuplicates() {
        auto noStructure = [](const auto&) -> const Name* { return nullptr; };
        // The row type is written out because it cannot be deduced from lambdas passed for
        // std::function parameters. The lambdas that give the name need their `const Name&` return
        // type: without it they would return a copy, and the reference taken from it would dangle.
        // Structures are compared within their project.
        nearDuplicatesIn<StructureRow>(
            f_.structures, "structure", false, [](const StructureRow& s) { return StructureId{s.project, ""}; },
            [](const StructureRow& s) -> const Name& { return s.name; }, noStructure,
            [](const StructureRow& s) { return std::optional<double>(s.project); });
        // The scope holds the structure's name as stored, so elements filed under "Orders" and
        // "ORDERS" are not compared with each other.
        nearDuplicatesIn<ElementRow>(
            f_.elements, "element", false,
            [](const ElementRow& e) { return StructureId{e.project, e.structure.bytes}; },
            [](const ElementRow& e) -> const Name& { return e.name; },
            [](const ElementRow& e) { return &e.structure; },
            [](const ElementRow& e) { return std::optional<double>(e.project); });
        nearDuplicatesIn<KeyRow>(
            f_.keys, "key", false, [](const KeyRow& k) { return StructureId{k.project, k.structure.bytes}; },
            [](const KeyRow& k) -> const Name& { return k.name; }, [](const KeyRow& k) { return &k.structure; },
            [](const KeyRow& k) { return std::optional<double>(k.project); });
        // Library entries may share a name by design; only a difference in case is told.
        nearDuplicatesIn<LibraryRow>(
            f_.library, "library entry", true, [](const LibraryRow&) { return StructureId{0, ""}; },
            [](const LibraryRow& l) -> const Name& { return l.name; }, noStructure,
            [](const LibraryRow&) { return std::optional<double>(); });
    }

    // Names lost their trailing blanks when read, so a name of blanks only is told here as well.
    void emptyNames() {
        for (const ProjectRow& p : f_.projects)
            if (p.name.bytes.empty()) add(LintKind::EmptyName, "project", p.number, nullptr, p.name, "it has no name");
        for (const StructureRow& s : f_.structures)
            if (s.name.bytes.empty()) add(LintKind::EmptyName, "structure", s.project, nullptr, s.name, "it has no name");
        for (const ElementRow& e : f_.elements)
            if (e.name.bytes.empty())
                add(LintKind::EmptyName, "element", e.project, &e.structure, e.name, "it has no name");
        for (const KeyRow& k : f_.keys)
            if (k.name.bytes.empty()) add(LintKind::EmptyName, "key", k.project, &k.structure, k.name, "it has no name");
        for (const LibraryRow& l : f_.library)
            if (l.name.bytes.empty())
                add(LintKind::EmptyName, "library entry", std::nullopt, nullptr, l.name, "it has no name");
    }

    // What a table's fields say about its schema is read in the documented form (model/
    // schema_fields.h); text that is not in it is the person's, and ddl and diff do not use it.
    void schemaTexts() {
        // Must be filled by the loop over the structures before elements and keys are looked at:
        // those whose structure is not in it are skipped. That leaves out records of structures
        // that are not tables, and orphans, which have their own finding.
        std::set<StructureId> tables;
        // `what` ends in its verb, "is" or "are", to fit the ending added here: its rules "..."
        // are not in the documented form.
        const auto unread = [&](std::string record, double project, const Name* structure, const Name& name, const std::string& what) {
            add(LintKind::SchemaTextNotUnderstood, std::move(record), project, structure, name, what + " not in the documented form");
        };
        for (const StructureRow& s : f_.structures) {
            // Blanks around the category do not matter, but case does: "table" does not make a
            // table here.
            if (trim(s.category) != "Table") continue;
            tables.insert({s.project, s.name.bytes});
            // One finding for each line that could not be read, so a narrative with three such
            // lines gives three.
            for (const std::string& line : model::parseNarrative(s.narrative).notUnderstood)
                unread("structure", s.project, nullptr, s.name, "its narrative's line " + quoted(line) + " is");
        }
        for (const ElementRow& e : f_.elements) {
            if (!tables.contains({e.project, e.structure.bytes})) continue;
            if (!model::parseColumnRules(e.rules).understood) unread("element", e.project, &e.structure, e.name, "its rules " + quoted(e.rules) + " are");
        }
        for (const KeyRow& k : f_.keys) {
            if (!tables.contains({k.project, k.structure.bytes})) continue;
            if (!model::parseKeyType(k.type).understood) unread("key", k.project, &k.structure, k.name, "its type of index " + quoted(k.type) + " is");
            const model::KeyComments comments = model::parseKeyComments(k.comments);
            for (const std::string& line : comments.notUnderstood)
                unread("key", k.project, &k.structure, k.name, "its comment line " + quoted(line) + " is");
            // Told only when every comment line was understood. Otherwise the unread line may be
            // the REFERENCES line itself, and it has been told just above.
            if (model::parseKeyType(k.type).role == model::KeyRole::Foreign && !comments.references && comments.notUnderstood.empty())
                add(LintKind::SchemaTextNotUnderstood, "key", k.project, &k.structure, k.name,
                    "it is a foreign key without a REFERENCES line in its comments");
        }
        for (const LibraryRow& l : f_.library) {
            // Library text is free, so text that does not begin with "type ", in any case, gives
            // no finding; only a text that begins so and cannot be parsed does.
            if (beginsWithIgnoringCase(trim(l.text), "type ") && !model::parseLibraryType(l.text))
                add(LintKind::SchemaTextNotUnderstood, "library entry", std::nullopt, nullptr, l.name,
                    "its text " + quoted(l.text) + " begins like a type's definition and is not in the documented form");
        }
    }

    const Files& f_;
    // Project numbers are matched as exact doubles, here and in the keys of the other sets.
    std::set<double> projects_;
    std::set<StructureId> structures_;
    std::map<StructureId, std::set<std::string>> elementsOf_;
    std::vector<LintFinding> findings_;
};

}  // namespace

// These words go into both report formats, so changing one changes what readers of the report must
// match. There is no default case, which lets a compiler warn when a new kind has no word; the
// last return serves values outside the enumeration.
const char* lintKindName(LintKind kind) {
    switch (kind) {
        case LintKind::KeyWithoutElement: return "key-without-element";
        case LintKind::ElementWithoutStructure: return "element-without-structure";
        case LintKind::KeyWithoutStructure: return "key-without-structure";
        case LintKind::StructureWithoutProject: return "structure-without-project";
        case LintKind::LibraryDrift: return "library-drift";
        case LintKind::NamesDifferInCase: return "names-differ-in-case";
        case LintKind::NamesDifferInTrailingBlanks: return "names-differ-in-trailing-blanks";
        case LintKind::EmptyName: return "empty-name";
        case LintKind::SchemaTextNotUnderstood: return "schema-text-not-understood";
    }
    return "unknown";
}

LintOutcome lintDictionary(std::optional<double> project) {
    LintOutcome outcome;
    Files files;
    // A failed read gives no findings, only the reason, so a partly read dictionary is not
    // checked: records not yet read would look missing.
    if (!readFiles(project, files, outcome.error)) {
        outcome.read = false;
        return outcome;
    }
    // The project's own record is not required. If it is gone but a structure still bears the
    // number, the checks go on and tell that structure as one without its project. The library is
    // not asked, as it is read for every number.
    if (project && files.projects.empty() && files.structures.empty() && files.elements.empty() && files.keys.empty()) {
        outcome.read = false;
        outcome.error = "project " + formatNumber(*project) + " does not exist";
        return outcome;
    }
    outcome.findings = Checks(files).run();
    return outcome;
}

// Elements and keys show their structure even when its name is empty, so that the gap can be seen.
// A nameless library entry has neither project nor structure and reads: empty-name: library entry
// "": it has no name.
std::string lintLine(const LintFinding& f) {
    std::string where;
    if (f.project) where = "project " + formatNumber(*f.project) + ", ";
    if (!f.structure.empty() || f.record == "element" || f.record == "key")
        where += "structure " + quoted(f.structure) + ", ";
    where += f.record + " " + quoted(f.name);
    return std::string(lintKindName(f.kind)) + ": " + where + ": " + f.message;
}

}  // namespace zeb::commands
