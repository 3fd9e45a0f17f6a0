/*
 * Turns a database table into a dictionary structure, and user types into library entries, fitting
 * everything into fields of fixed size in code page 437. For a table, the names are checked and
 * the columns built first, then the table's checks go into the narrative, and indexes and foreign
 * keys become keys. An unusable table or column name refuses the whole table; a check, default,
 * key or type that does not fit is left out and noted in `leftOut`, and the import goes on. The
 * finished structure is handed over only at the end, so a refused table leaves none behind.
 */
#include "model/table_structure.h"

#include <set>

#include "model/field_text.h"
#include "model/records.h"
#include "model/schema_fields.h"
#include "model/sql_tokens.h"
#include "runtime/core/cp437.h"
#include "runtime/text/strings.h"

namespace zeb::model {
namespace {

// Field sizes are taken from the record structs, so a changed layout carries through to the limits
// here; sizeof does not evaluate its operand, and no record is built.
constexpr std::size_t kStructureSize = sizeof(StructureRecord{}.STRUCTURE);
constexpr std::size_t kElementSize = sizeof(ElementsRecord{}.ELEMENT);
constexpr std::size_t kKeyNameSize = sizeof(KeysIndxRecord{}.KEY_INDEX_NAME);
constexpr std::size_t kKeyElementSize = sizeof(KeysIndxRecord{}.ELEMENT);
constexpr std::size_t kRulesSize = sizeof(ElementsRecord{}.RULES_TEXT);
constexpr std::size_t kFieldTypeSize = sizeof(LibraryRecord{}.FIELD_TYPE_DEF);
constexpr std::size_t kLibraryDataTypeSize = sizeof(LibraryRecord{}.DATATYPE);

// Fields are measured in code page 437, one byte a character, not in UTF-8: "é" counts 1 here
// though its string holds 2 bytes.
std::size_t storedSize(const std::string& text) { return cp437::fromUtf8(text).size(); }

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

// The nearest element type for a column type the dictionary's data types do not say exactly:
// CHAR(n) keeps its length.
ElementType nearestElementType(const ColumnType& type) {
    if (std::optional<ElementType> exact = elementTypeOf(type)) return *exact;
    // Kinds other than Char ask for text of length 0. The result is used without a test, so
    // elementTypeOf must have an answer for text.
    return *elementTypeOf(ColumnType{ColumnKind::Text, type.kind == ColumnKind::Char ? type.length : 0});
}

class TableImport {
public:
    // Keeps references only: the table, the schema and the result must outlive this object.
    TableImport(const SchemaTable& table, const Schema& schema, ImportedTable& out) : table_(table), schema_(schema), out_(out) {}

    bool run() {
        if (const std::string why = unusableName(table_.name, kStructureSize); !why.empty()) return refuse("the table name: " + why);
        DictionaryStructure s;
        s.name = table_.name;
        s.category = "Table";
        s.status = true;
        std::set<std::string> seen;
        double position = 0;
        for (const SchemaColumn& c : table_.columns) {
            if (const std::string why = unusableName(c.name, kElementSize); !why.empty())
                return refuse("column " + quoted(c.name) + ": " + why);
            // Compared in lower case: "Id" and "ID" both give "id", the second insertion fails,
            // and the whole table is refused, not just the column.
            if (!seen.insert(lower(c.name)).second)
                return refuse("column " + quoted(c.name) + ": it meets another column but for case, which ddl cannot write back");
            // Counted up before use, so the first column gets position 1.
            s.elements.push_back(element(c, ++position));
        }
        TableNarrative narrative;
        for (const Check& c : table_.checks) {
            narrative.checks.push_back(c);
            // The check is added first and the whole text measured, because the clause's keywords
            // and line count too. One that is too long is taken out again, and a shorter one after
            // it may still fit.
            if (storedSize(narrativeText(narrative)) > STRUCTURE_NARRATIVE_SIZE) {
                narrative.checks.pop_back();
                leave("check " + checkLabel(c) + ": the narrative holds " + std::to_string(STRUCTURE_NARRATIVE_SIZE) +
                      " characters");
            }
        }
        s.narrative = narrativeText(narrative);
        // Indexes go in before foreign keys, so when two share a name the index is kept and the
        // foreign key is the one left out by addKey.
        for (const SchemaIndex& i : table_.indexes) index(i, s);
        for (const ForeignKey& fk : table_.foreignKeys) foreignKey(fk, s);
        out_.structure = std::move(s);
        return true;
    }

private:
    DictionaryElement element(const SchemaColumn& c, double position) {
        DictionaryElement e;
        e.name = c.name;
        e.fieldUsed = true;
        e.column = position;
        ColumnRules rules;
        ElementType type = nearestElementType(c.type);
        if (!c.typeName.empty()) {
            // The type's own name goes into the rules as TYPE, while the element's data type is
            // only the nearest one: from the base for a domain, from a default column type for an
            // enum or a type the schema does not list.
            rules.type = writtenName(c.typeName);
            const UserType* own = findType(schema_, c.typeName);
            type = own && own->kind == UserType::Kind::Domain ? nearestElementType(own->base) : nearestElementType({});
        } else if (const std::optional<ElementType> exact = elementTypeOf(c.type); !exact || columnTypeOf(*exact) != c.type) {
            rules.type = c.type.kind == ColumnKind::Other ? c.type.other : sqlTypeText(c.type, SqlDialect::Postgresql);
        }
        e.dataType = type.dataType;
        e.format = type.format;
        e.length = type.length;
        rules.notNull = c.notNull;
        rules.defaultValue = c.defaultValue;
        rules.checks = c.checks;
        rules.generated = c.generated;
        rules.collation = c.collation;
        const std::string what = "column " + quoted(c.name);
        // Leaves the rules empty as a whole, so not even NOT NULL is kept; name, position and data
        // type are already set and stay.
        if (!inCodePage(columnRulesText(rules))) {
            leave(what + ": its rules (" + columnRulesText(rules) + ") hold characters that code page 437 lacks");
            return e;
        }
        // What does not fit the rules text is left out, the checks first, then the default.
        while (storedSize(columnRulesText(rules)) > kRulesSize && !rules.checks.empty()) {
            // The last check goes first, and the note is made before the removal because its label
            // reads that check.
            leave(what + ": check " + checkLabel(rules.checks.back()) + ": the rules text holds " + std::to_string(kRulesSize) +
                  " characters");
            rules.checks.pop_back();
        }
        if (storedSize(columnRulesText(rules)) > kRulesSize && rules.defaultValue) {
            leave(what + ": DEFAULT " + *rules.defaultValue + ": the rules text holds " + std::to_string(kRulesSize) + " characters");
            rules.defaultValue.reset();
        }
        // Reached with the checks and the default already given up if they were in the way, so the
        // type goes only when the text is still too long without them.
        if (storedSize(columnRulesText(rules)) > kRulesSize) {
            leave(what + ": its type " + rules.type + ": the rules text holds " + std::to_string(kRulesSize) + " characters");
            rules.type.clear();
        }
        e.rules = columnRulesText(rules);
        return e;
    }

    // A key's name: as it is when it fits, else shortened with the real one in its comments.
    std::string keyName(const std::string& name, KeyComments& comments) {
        // A name that fits leaves `comments` alone. For a longer one the real name is stored
        // there, so the same `comments` must go on to addKey or that name is lost.
        if (storedSize(name) <= kKeyNameSize) return name;
        comments.name = name;
        return fittedName(name, kKeyNameSize);
    }

    // ELEMENT holds the key's parts when they fit; else the comments hold them (KEY) and ELEMENT
    // as many whole parts from the first as fit.
    void putParts(const KeyColumnsText& parts, DictionaryKey& k, KeyComments& comments) {
        // The direction is set before the length is looked at, since it applies wherever the parts
        // end up.
        k.order = parts.ascDesc;
        if (storedSize(parts.element) <= kKeyElementSize) {
            k.element = parts.element;
            return;
        }
        comments.parts = parts.element;
        // Expects `k.element` to be empty at the start. If the field held 12 characters, "alpha,
        // beta, gamma" would leave "alpha, beta" (11), as the third part would make 18; a first
        // part that is too long leaves it empty. Splitting at top level keeps an expression such
        // as f(a, b) in one piece.
        for (const std::string& piece : splitTopLevel(parts.element)) {
            const std::string longer = k.element.empty() ? piece : k.element + ", " + piece;
            if (storedSize(longer) > kKeyElementSize) break;
            k.element = longer;
        }
    }

    // Adds the key to `s` unless something keeps it out (then listed, and false).
    bool addKey(DictionaryKey k, const KeyComments& comments, const std::string& what, DictionaryStructure& s) {
        // Written out first because its length is among those tested below, and it may have grown
        // by a long name or by the parts that ELEMENT could not take.
        k.comments = keyCommentsText(comments);
        for (const auto& [text, size] : {std::pair{&k.name, kKeyNameSize}, std::pair{&k.element, kKeyElementSize},
                                         std::pair{&k.comments, KEYS_INDX_COMMENTS_SIZE}}) {
            if (const std::string why = misfit(*text, size); !why.empty()) {
                leave(what + ": " + why);
                return false;
            }
        }
        // Compares the names as stored, after any shortening, and with case: "Ix" and "ix" do not
        // meet here.
        for (const DictionaryKey& other : s.keys) {
            if (other.name == k.name) {
                leave(what + ": its name meets the key " + quoted(other.name) + " of the same table");
                return false;
            }
        }
        s.keys.push_back(std::move(k));
        return true;
    }

    // Parts that cannot be listed end the work before a key is made; otherwise the name and parts
    // come first, as both may add to the comments that addKey writes out.
    void index(const SchemaIndex& i, DictionaryStructure& s) {
        const std::string what = "index " + quoted(i.name);
        std::string why;
        const std::optional<KeyColumnsText> parts = keyColumnsText(i.columns, why);
        if (!parts) return leave(what + ": " + why);
        KeyComments comments;
        DictionaryKey k;
        k.name = keyName(i.name, comments);
        putParts(*parts, k, comments);
        KeyType type;
        type.role = i.kind == IndexKind::Primary ? KeyRole::Primary : i.kind == IndexKind::Unique ? KeyRole::Unique : KeyRole::Plain;
        type.constraint = i.constraint;
        type.method = i.method;
        k.type = keyTypeText(type);
        comments.include = i.include;
        comments.predicate = i.predicate;
        addKey(std::move(k), comments, what, s);
    }

    void foreignKey(const ForeignKey& fk, DictionaryStructure& s) {
        const std::string what = "foreign key " + quoted(fk.name);
        std::vector<IndexColumn> columns;
        // A foreign key's columns have no direction, so they go through the index form as
        // ascending ones.
        for (const std::string& c : fk.columns) columns.push_back({c, false});
        std::string why;
        const std::optional<KeyColumnsText> parts = keyColumnsText(columns, why);
        if (!parts) return leave(what + ": " + why);
        KeyComments comments;
        DictionaryKey k;
        k.name = keyName(fk.name, comments);
        putParts(*parts, k, comments);
        k.type = keyTypeText({KeyRole::Foreign, false, ""});
        // Works on a copy: name and columns are cleared because the key's own name and ELEMENT
        // already carry them, leaving the referenced side and its actions for the REFERENCES line.
        ForeignKey reference = fk;
        reference.name.clear();
        reference.columns.clear();
        comments.references = std::move(reference);
        addKey(std::move(k), comments, what, s);
    }

    static std::string checkLabel(const Check& c) { return c.name.empty() ? "(" + c.expression + ")" : quoted(c.name); }

    // Returns false so that run can report and stop in one statement; any structure is cleared, so
    // a refusal never stands beside one.
    bool refuse(std::string why) {
        out_.structure.reset();
        out_.refusal = std::move(why);
        return false;
    }
    // The table's name goes in front, so that notes gathered from several tables can be told
    // apart.
    void leave(const std::string& what) { out_.leftOut.push_back(table_.name + ": " + what); }

    const SchemaTable& table_;
    const Schema& schema_;
    ImportedTable& out_;
};

}  // namespace

// An empty result means the name can be used; otherwise it is the reason, worded to follow a
// colon.
std::string unusableName(const std::string& name, std::size_t size) {
    if (trim(name).empty()) return "it is blank";
    for (const char c : name) {
        // The cast keeps UTF-8 bytes from 0x80 up from turning negative and passing for control
        // characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "it holds a control character, which ddl cannot write back";
    }
    // back() needs a name that is not empty, which the blank test above has made certain.
    if (name.back() == ' ') return "it ends in blanks, which the dictionary does not keep";
    return misfit(name, size);
}

ImportedTable importTable(const SchemaTable& table, const Schema& schema) {
    ImportedTable out;
    // The result of run is not needed: `out` holds either the structure or the refusal.
    TableImport(table, schema, out).run();
    return out;
}

ImportedTypes importTypes(const Schema& schema) {
    ImportedTypes out;
    std::set<std::string> names;
    for (const UserType& type : schema.types) {
        const std::string what = "type " + quoted(type.name);
        DictionaryLibraryEntry entry;
        entry.name = fittedName(type.name, kFieldTypeSize);
        const ElementType element =
            type.kind == UserType::Kind::Domain ? nearestElementType(type.base) : nearestElementType(ColumnType{});
        entry.dataType = element.dataType;
        entry.format = element.format;
        // The library's length holds at most 999.99.
        entry.length = element.length < 1000 ? element.length : 0;
        entry.text = libraryTypeText(type);
        // A definition that does not fit is left out whole, not cut. This comes before the name is
        // recorded, so the name stays free for a later type.
        if (const std::string why = misfit(entry.text, LIBRARY_TEXT_SIZE); !why.empty()) {
            out.leftOut.push_back(what + ": its definition: " + why);
            continue;
        }
        // Names are compared after shortening and the first type to use one keeps it. The size is
        // tested first, so a type that fails it does not take up a name.
        if (storedSize(entry.dataType) > kLibraryDataTypeSize || !names.insert(entry.name).second) {
            out.leftOut.push_back(what + ": no library entry of its own can be made for it");
            continue;
        }
        out.entries.push_back(std::move(entry));
    }
    return out;
}

}  // namespace zeb::model
