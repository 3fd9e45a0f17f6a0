/*
 * Turns the table structures of a project's dictionary into a database schema for one SQL dialect.
 * One Designer serves the whole run: it gathers the library's types, builds a table from each
 * structure, and checks foreign keys last, against the finished tables. Problems are collected as
 * text in the caller's DesignedSchema and do not stop the run, so a result with errors still holds
 * what could be built.
 */
#include "model/project_schema.h"

#include <algorithm>
#include <map>

#include "model/schema_fields.h"
#include "model/sql_tokens.h"
#include "runtime/text/strings.h"

namespace zeb::model {
namespace {

// Both databases compare the names of tables, columns and indexes without case (SQLite even
// when they are quoted), so two names that differ only in case would meet in one.
std::string nameKey(const std::string& name) { return lower(name); }

// Where char is signed, bytes from 0x80 up are negative; without the cast each accented letter
// would count as below 0x20.
bool hasControlCharacter(const std::string& name) {
    return std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// The name a TYPE clause gives: one name token (quoted or not) as a name, anything else as written.
std::string typeNameOf(const std::string& type) {
    const std::vector<SqlToken> t = sqlTokens(type);
    return t.size() == 1 && (t[0].kind == SqlToken::Kind::Word || t[0].kind == SqlToken::Kind::QuotedName) ? nameOf(t[0]) : type;
}

// Holds the state of one run. Call table() for every structure first and checkReferences() once
// after the last; `out` must outlive the object, which keeps only a reference to it.
class Designer {
public:
    Designer(DesignedSchema& out, const std::vector<DictionaryLibraryEntry>& library, SqlDialect dialect)
        : out_(out), dialect_(dialect) {
        // Entries whose text does not define a type are passed over. When two define the same name
        // the first stays, because emplace does not replace.
        for (const DictionaryLibraryEntry& entry : library)
            if (std::optional<UserType> type = parseLibraryType(entry.text)) library_.emplace(type->name, std::move(*type));
    }

    void table(const DictionaryStructure& s) {
        SchemaTable t;
        t.name = s.name;
        checkName("structure \"" + s.name + "\"", s.name, tableNames_);
        const std::string where = s.name + ": ";
        if (s.elements.empty()) error(where + "it has no elements, and a table needs at least one column");
        // Lower-cased name to the name as written: element "OrderNo" is stored under "orderno", so
        // a key that says ORDERNO still finds it. It has to be filled before the keys are read.
        std::map<std::string, std::string> columns;
        for (const DictionaryElement* e : inColumnOrder(s)) {
            checkName(where + "element \"" + e->name + "\"", e->name, columns);
            t.columns.push_back(column(where + "element \"" + e->name + "\"", *e));
        }
        const TableNarrative narrative = parseNarrative(s.narrative);
        t.checks = narrative.checks;
        for (const std::string& line : narrative.notUnderstood)
            unread(where + "its narrative's line \"" + line + "\" is not in the documented form");
        for (const DictionaryKey& k : s.keys) key(where, k, columns, t);
        // Each key is read on its own, so only a count over the finished list shows that two of
        // them claim to be primary.
        if (std::count_if(t.indexes.begin(), t.indexes.end(), [](const SchemaIndex& i) { return i.kind == IndexKind::Primary; }) > 1)
            error(where + "it has more than one primary key");
        // PostgreSQL makes the columns of a primary key NOT NULL whether or not they say so.
        if (const SchemaIndex* pk = primaryKey(t); pk && dialect_ == SqlDialect::Postgresql)
            for (const IndexColumn& part : pk->columns)
                for (SchemaColumn& c : t.columns)
                    if (!part.expression && c.name == part.name) c.notNull = true;
        orderIndexes(t);
        out_.schema.tables.push_back(std::move(t));
    }

    // Foreign keys name tables and columns that exist only once every table is known.
    void checkReferences() {
        for (const SchemaTable& t : out_.schema.tables) {
            for (const ForeignKey& fk : t.foreignKeys) {
                const std::string what = t.name + ": foreign key \"" + fk.name + "\"";
                const SchemaTable* target = findTable(out_.schema, fk.table);
                if (!target) {
                    error(what + " references \"" + fk.table + "\", which is not a table of the project");
                    // Without a target there is nothing to count or look up, so the other checks
                    // are left out for this key.
                    continue;
                }
                const SchemaIndex* pk = primaryKey(*target);
                // A reference that lists no columns means the target's primary key. A key on two
                // elements that refers to a table with a one-column primary key is reported as 2
                // columns against 1; a target with no primary key counts as 0.
                const std::size_t wanted = fk.referenced.empty() ? (pk ? pk->columns.size() : 0) : fk.referenced.size();
                if (wanted != fk.columns.size())
                    error(what + " has " + std::to_string(fk.columns.size()) + " columns and references " + std::to_string(wanted));
                for (const std::string& c : fk.referenced)
                    if (std::none_of(target->columns.begin(), target->columns.end(), [&](const SchemaColumn& tc) { return tc.name == c; }))
                        error(what + " references \"" + fk.table + "\" (" + c + "), which is not an element of that structure");
            }
        }
    }

private:
    SchemaColumn column(const std::string& what, const DictionaryElement& e) {
        SchemaColumn c;
        c.name = e.name;
        const ColumnRules rules = parseColumnRules(e.rules);
        // A person's own rules stay theirs: ddl writes them as a comment, lint names them.
        c.remark = rules.personal;
        bool known = true;
        c.type = columnTypeOf({e.dataType, e.format, e.length}, &known);
        // A TYPE clause overrides the type worked out from data type, format and length. It also
        // makes an unknown data type harmless, so no note is written for it.
        if (!rules.type.empty()) {
            known = true;
            c.type = namedType(rules, c.typeName);
        }
        if (!known)
            note(what + " has the data type \"" + e.dataType + "\", which is not one of the types the program maps; written as " +
                 describe(c.type));
        c.notNull = rules.notNull;
        c.defaultValue = rules.defaultValue;
        c.checks = rules.checks;
        c.generated = rules.generated;
        c.collation = rules.collation;
        return c;
    }

    // The column type a TYPE clause names: a library type (its name goes to `typeName`), a type
    // defined in the clause itself, or an SQL type.
    ColumnType namedType(const ColumnRules& rules, std::string& typeName) {
        const std::string name = typeNameOf(rules.type);
        auto found = library_.find(name);
        // The library wins over a definition in the clause. The clause is rebuilt as the text of a
        // library entry so that one parser reads both, and the result joins library_: columns
        // handled later can name the type without defining it again, and a second definition of
        // that name is ignored.
        if (found == library_.end() && !rules.typeDefinition.empty()) {
            if (std::optional<UserType> own = parseLibraryType("TYPE " + rules.type + " AS " + rules.typeDefinition))
                found = library_.emplace(own->name, std::move(*own)).first;
        }
        // `typeName` is left untouched here, which marks the column as having a plain SQL type.
        if (found == library_.end()) return parseSqlType(rules.type);
        typeName = found->first;
        // Types enter the schema at their first use, so library types that no column names stay
        // out. Sorting after each addition makes their order independent of which column came
        // first.
        if (!findType(out_.schema, typeName)) {
            out_.schema.types.push_back(found->second);
            std::sort(out_.schema.types.begin(), out_.schema.types.end(),
                      [](const UserType& a, const UserType& b) { return a.name < b.name; });
        }
        return found->second.kind == UserType::Kind::Domain ? found->second.base : ColumnType{ColumnKind::Text};
    }

    // Turns one dictionary key into an index or a foreign key of `t`. What the comments say about
    // name and columns goes before the key's own fields, while messages keep quoting the key's own
    // name.
    void key(const std::string& where, const DictionaryKey& k, const std::map<std::string, std::string>& columns, SchemaTable& t) {
        const KeyType type = parseKeyType(k.type);
        const KeyComments comments = parseKeyComments(k.comments);
        const std::string name = comments.name.empty() ? k.name : comments.name;
        const std::string what = where + "key \"" + k.name + "\"";
        for (const std::string& line : comments.notUnderstood)
            unread(what + ": its comment line \"" + line + "\" is not in the documented form");
        if (!type.understood) unread(what + ": its type of index \"" + k.type + "\" names no method after USING");
        std::vector<IndexColumn> parts = keyColumnsOf(comments.parts.empty() ? k.element : comments.parts, k.order);
        if (parts.empty()) error(what + " names no element");
        for (IndexColumn& c : parts) {
            // An expression is no single column, so it is not looked up among the elements.
            if (c.expression) continue;
            const auto found = columns.find(nameKey(c.name));
            if (found == columns.end()) {
                error(what + " names \"" + c.name + "\", which is not an element of the structure");
                continue;
            }
            // The NOT NULL step in table() compares column names exactly and relies on this
            // spelling.
            c.name = found->second;  // as the column is written
        }
        // Foreign keys leave before the name check below, so their names are not entered in
        // indexNames_ and may equal an index's name.
        if (type.role == KeyRole::Foreign) {
            foreignKey(what, name, parts, comments, t);
            return;
        }
        checkName(what, name, indexNames_);
        // `parts` is moved from here; later steps must use i.columns.
        SchemaIndex i{name, keyKindOf(k.type), std::move(parts), type.constraint, type.method, comments.include, comments.predicate};
        for (IndexColumn& c : i.columns) {
            if (i.kind == IndexKind::Primary && c.descending && dialect_ == SqlDialect::Postgresql) {
                note(what + ": PostgreSQL keeps a primary key in ascending order; \"" + c.name + "\" is written ascending");
                c.descending = false;
            }
        }
        t.indexes.push_back(std::move(i));
    }

    void foreignKey(const std::string& what, const std::string& name, const std::vector<IndexColumn>& parts,
                    const KeyComments& comments, SchemaTable& t) {
        // The key is dropped after the error, so checkReferences() does not report it a second
        // time.
        if (!comments.references) {
            error(what + " is a foreign key without a REFERENCES line in its comments");
            return;
        }
        // The comment supplies the target and its columns; the name and this table's own columns
        // are filled in here.
        ForeignKey fk = *comments.references;
        fk.name = name;
        for (const IndexColumn& c : parts) {
            // The part is still added after the error, so the column count in checkReferences()
            // matches what the key lists.
            if (c.expression) error(what + ": a foreign key is on columns, not on an expression");
            fk.columns.push_back(c.name);
        }
        t.foreignKeys.push_back(std::move(fk));
    }

    // A name must be usable and must not meet another in `seen` (the names met so far).
    void checkName(const std::string& what, const std::string& name, std::map<std::string, std::string>& seen) {
        // The tests are independent, so one name can give several errors.
        if (trim(name).empty()) error(what + ": the name is blank");
        if (hasControlCharacter(name)) error(what + ": the name holds a control character");
        // emplace keeps the first spelling: with "Orders" already seen, "ORDERS" is refused and
        // the message quotes "Orders".
        const auto [at, added] = seen.emplace(nameKey(name), name);
        if (!added) error(what + ": the name meets \"" + at->second + "\" (names are compared without case)");
    }

    void error(std::string text) { out_.errors.push_back(std::move(text)); }
    void note(std::string text) { out_.schema.notes.push_back(std::move(text)); }
    void unread(std::string text) { out_.notUnderstood.push_back(std::move(text)); }

    DesignedSchema& out_;
    SqlDialect dialect_;
    // By type name; grows during the run with types defined in TYPE clauses.
    std::map<std::string, UserType> library_;
    std::map<std::string, std::string> tableNames_;
    std::map<std::string, std::string> indexNames_;  // index names are the database's, not the table's
};

}  // namespace

bool isTable(const DictionaryStructure& structure) { return trim(structure.category) == "Table"; }

// The pointers refer into s.elements, so they hold only while the structure lives and its list is
// unchanged.
std::vector<const DictionaryElement*> inColumnOrder(const DictionaryStructure& s) {
    std::vector<const DictionaryElement*> out;
    for (const DictionaryElement& e : s.elements) out.push_back(&e);
    std::stable_sort(out.begin(), out.end(), [](const DictionaryElement* a, const DictionaryElement* b) {
        // Zero and negative numbers count as not numbered. Columns 2, 0, 1, 0 come out as 1, 2 and
        // then the two zeros as they stood.
        const bool aNumbered = a->column > 0, bNumbered = b->column > 0;
        if (aNumbered != bNumbered) return aNumbered;
        // Two elements without a number compare as equal both ways, which lets the stable sort
        // keep their given order.
        return aNumbered && a->column < b->column;
    });
    return out;
}

DesignedSchema designSchema(const ProjectDictionary& dictionary, const std::vector<DictionaryLibraryEntry>& library,
                            SqlDialect dialect) {
    DesignedSchema out;
    Designer designer(out, library, dialect);
    std::vector<const DictionaryStructure*> tables;
    for (const DictionaryStructure& s : dictionary.structures)
        if (isTable(s)) tables.push_back(&s);
    // Working by name makes the result independent of the dictionary's order, and also settles
    // which of two clashing names is reported: the later one.
    std::stable_sort(tables.begin(), tables.end(),
                     [](const DictionaryStructure* a, const DictionaryStructure* b) { return a->name < b->name; });
    for (const DictionaryStructure* s : tables) designer.table(*s);
    // Must follow the last table(), since a table may refer to one that comes after it by name.
    designer.checkReferences();
    return out;
}

}  // namespace zeb::model
