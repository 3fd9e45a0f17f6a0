/*
 * Reads one PostgreSQL schema from the system catalogue into a model::Schema. readPostgresSchema
 * connects, opens a read-only snapshot, points the search path at the schema and lets SchemaReader
 * run its queries through Catalogue, which keeps the reason of a failure. The tables are read
 * first, because the later steps find theirs through the oid map built then, and the columns come
 * before the constraints, because a check on one column is attached to it. What the model cannot
 * hold is reported in the schema's notes. A failed query ends the read and leaves the schema
 * empty.
 */
#include "commands/live_schema_postgres.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "model/sql_tokens.h"
#include "runtime/records/postgres_connection.h"

namespace zeb::commands {
namespace {

// Reading the catalogue waits for no lock of another station's; the bound is only a safeguard.
constexpr std::chrono::milliseconds kLockTimeout{5000};

// Borrows the connection, which must outlive it. The error text stays until another query fails,
// so it can still be read after the transaction has been closed on the connection itself.
class Catalogue {
public:
    explicit Catalogue(PgConnection& c) : c_(c) {}

    // The rows of `sql` with text parameters $1...; null with the reason kept on failure.
    PgResult query(const char* sql, const std::vector<std::string>& parameters) {
        PgParams params;
        for (const std::string& p : parameters) params.add(p);
        PgResult r = c_.runOnce(sql, params);
        // A query that finds no rows also ends in PGRES_TUPLES_OK, so an empty schema gives a
        // result with zero rows; null means failure alone.
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
            c_.outcome(r.get(), error_);
            return nullptr;
        }
        return r;
    }
    const std::string& error() const { return error_; }

private:
    PgConnection& c_;
    std::string error_;
};

// libpq returns an empty string for a NULL, so a caller that must tell NULL from empty text asks
// isNull first.
std::string value(PGresult* r, int row, int col) { return PQgetvalue(r, row, col); }
// The server writes booleans as "t" and "f"; a NULL counts as false.
bool flag(PGresult* r, int row, int col) { return value(r, row, col) == "t"; }
bool isNull(PGresult* r, int row, int col) { return PQgetisnull(r, row, col) != 0; }

// Every query reads the whole schema at once ($1 its name, "" for the connection's current one),
// keyed by the table's oid, so that a schema of thousands of tables costs a handful of round trips.
#define ZEB_PG_SCHEMA "(SELECT oid FROM pg_namespace WHERE nspname = COALESCE(NULLIF($1, ''), current_schema()))"

// Takes ordinary ('r') and partitioned ('p') tables. The partitions themselves are skipped here
// and named by kOthers instead.
constexpr const char* kTables =
    "SELECT c.oid, c.relname FROM pg_class c WHERE c.relnamespace = " ZEB_PG_SCHEMA
    " AND c.relkind IN ('r', 'p') AND NOT c.relispartition ORDER BY c.relname";
// What the schema holds beside its tables, named as left out.
constexpr const char* kOthers =
    "SELECT CASE c.relkind WHEN 'v' THEN 'view' WHEN 'm' THEN 'materialized view' WHEN 'f' THEN 'foreign table' "
    "       ELSE 'partition' END || ' ' || c.relname FROM pg_class c WHERE c.relnamespace = " ZEB_PG_SCHEMA
    " AND (c.relkind IN ('v', 'm', 'f') OR (c.relkind IN ('r', 'p') AND c.relispartition)) "
    "UNION ALL SELECT 'trigger ' || t.tgname || ' on ' || c.relname FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
    "  WHERE c.relnamespace = " ZEB_PG_SCHEMA " AND NOT t.tgisinternal ORDER BY 1";
// columns() reads these fields by position, so the two must change together. System columns have
// attnum below 1, and a dropped column keeps its row in pg_attribute, hence both filters; ordering
// by attnum gives the order of declaration. The collation is NULL unless it differs from the
// type's own, and the type name is NULL unless the type is an enum or domain of this same schema.
constexpr const char* kColumns =
    "SELECT a.attrelid, a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, pg_get_expr(d.adbin, d.adrelid), "
    "       a.attidentity, a.attgenerated, "
    "       CASE WHEN a.attcollation <> t.typcollation THEN co.collname END, "
    "       CASE WHEN t.typtype IN ('e', 'd') AND t.typnamespace = " ZEB_PG_SCHEMA " THEN t.typname END, "
    "       pg_get_serial_sequence(a.attrelid::regclass::text, a.attname) IS NOT NULL "
    "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN pg_type t ON t.oid = a.atttypid "
    "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
    "LEFT JOIN pg_collation co ON co.oid = a.attcollation "
    "WHERE c.relnamespace = " ZEB_PG_SCHEMA " AND c.relkind IN ('r', 'p') AND a.attnum > 0 AND NOT a.attisdropped "
    "ORDER BY a.attrelid, a.attnum";
// One row per column of each index, in index order: its text as the server writes it (a name,
// or an expression), whether it is an expression, its options, whether its operator class and
// collation are the defaults; the key columns first, then the INCLUDE ones.
constexpr const char* kIndexColumns =
    "SELECT x.indrelid, ic.relname, x.indisprimary, x.indisunique, pg_get_expr(x.indpred, x.indrelid), am.amname, "
    "       k.ord <= x.indnkeyatts, k.attnum = 0, pg_get_indexdef(x.indexrelid, k.ord::int, true), "
    "       COALESCE(x.indoption[k.ord - 1], 0), "
    "       k.ord > x.indnkeyatts OR COALESCE(opc.opcdefault, true), "
    "       k.ord > x.indnkeyatts OR x.indcollation[k.ord - 1] = 0 OR x.indcollation[k.ord - 1] = "
    "           COALESCE(a.attcollation, x.indcollation[k.ord - 1]) OR x.indcollation[k.ord - 1] = 100, "
    "       con.contype, COALESCE((to_jsonb(x) ->> 'indnullsnotdistinct')::boolean, false) "
    "FROM pg_index x JOIN pg_class ic ON ic.oid = x.indexrelid JOIN pg_class c ON c.oid = x.indrelid "
    "JOIN pg_am am ON am.oid = ic.relam "
    "CROSS JOIN LATERAL unnest(x.indkey::int2[]) WITH ORDINALITY AS k(attnum, ord) "
    "LEFT JOIN pg_attribute a ON a.attrelid = x.indrelid AND a.attnum = k.attnum AND k.attnum > 0 "
    "LEFT JOIN pg_opclass opc ON opc.oid = x.indclass[k.ord - 1] "
    "LEFT JOIN pg_constraint con ON con.conindid = x.indexrelid AND con.conrelid = x.indrelid AND con.contype IN ('p', 'u', 'x') "
    "WHERE c.relnamespace = " ZEB_PG_SCHEMA " AND c.relkind IN ('r', 'p') ORDER BY x.indrelid, ic.relname, k.ord";
// constraints() reads these fields by position. Column names are joined with chr(1), in key order,
// for split to take apart. Primary key and unique constraints are not asked for, since indexes()
// gets them with their indexes.
constexpr const char* kConstraints =
    "SELECT con.conrelid, con.conname, con.contype, pg_get_constraintdef(con.oid, true), "
    "       (SELECT string_agg(a.attname, chr(1) ORDER BY k.ord) FROM unnest(con.conkey) WITH ORDINALITY k(n, ord) "
    "          JOIN pg_attribute a ON a.attrelid = con.conrelid AND a.attnum = k.n), "
    "       f.relname, fn.nspname = (SELECT nspname FROM pg_namespace WHERE oid = " ZEB_PG_SCHEMA "), "
    "       (SELECT string_agg(a.attname, chr(1) ORDER BY k.ord) FROM unnest(con.confkey) WITH ORDINALITY k(n, ord) "
    "          JOIN pg_attribute a ON a.attrelid = con.confrelid AND a.attnum = k.n), "
    "       con.confupdtype, con.confdeltype, con.confmatchtype, con.condeferrable, con.condeferred, con.convalidated "
    "FROM pg_constraint con JOIN pg_class c ON c.oid = con.conrelid "
    "LEFT JOIN pg_class f ON f.oid = con.confrelid LEFT JOIN pg_namespace fn ON fn.oid = f.relnamespace "
    "WHERE c.relnamespace = " ZEB_PG_SCHEMA " AND c.relkind IN ('r', 'p') AND con.contype IN ('c', 'f', 'x', 't') "
    "ORDER BY con.conrelid, con.conname";
// Nested lists travel in one field: chr(1) separates the labels or checks, and chr(2) separates a
// check's name from its definition. A check named after its type, such as "amount_check" on the
// domain "amount", is given an empty name.
constexpr const char* kTypes =
    "SELECT t.typname, t.typtype, "
    "       (SELECT string_agg(e.enumlabel, chr(1) ORDER BY e.enumsortorder) FROM pg_enum e WHERE e.enumtypid = t.oid), "
    "       format_type(t.typbasetype, t.typtypmod), t.typnotnull, t.typdefault, "
    "       (SELECT string_agg(CASE WHEN co.conname = t.typname || '_check' THEN '' ELSE co.conname END || chr(2) || "
    "               pg_get_constraintdef(co.oid, true), chr(1) ORDER BY co.conname) "
    "          FROM pg_constraint co WHERE co.contypid = t.oid) "
    "FROM pg_type t WHERE t.typnamespace = " ZEB_PG_SCHEMA " AND t.typtype IN ('e', 'd') ORDER BY t.typname";

// An empty text, which is also how a NULL arrives, gives no pieces rather than one empty piece.
// "a\1b" gives "a" and "b"; a separator at the end gives a last, empty piece.
std::vector<std::string> split(const std::string& joined, char separator) {
    std::vector<std::string> out;
    if (joined.empty()) return out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = joined.find(separator, from);
        out.push_back(joined.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return out;
        from = at + 1;
    }
}

// "CHECK ((qty > 0))" -> "qty > 0"; a NOT VALID or NO INHERIT after it is left to the caller.
std::string checkExpression(std::string definition) {
    // The order of the two matters: PostgreSQL writes "CHECK (qty > 0) NO INHERIT NOT VALID", so
    // NOT VALID has to go before NO INHERIT stands at the end.
    for (const char* tail : {" NOT VALID", " NO INHERIT"})
        if (definition.ends_with(tail)) definition.erase(definition.size() - std::strlen(tail));
    if (definition.starts_with("CHECK ")) definition.erase(0, 6);
    return model::withoutOuterParentheses(definition);
}

// Takes the one-letter codes of pg_constraint's confupdtype and confdeltype. 'a' is NO ACTION and
// reaches the default case, as do an empty code and an unknown letter.
model::ReferentialAction actionOf(const std::string& code) {
    switch (code.empty() ? 'a' : code[0]) {
        case 'r': return model::ReferentialAction::Restrict;
        case 'c': return model::ReferentialAction::Cascade;
        case 'n': return model::ReferentialAction::SetNull;
        case 'd': return model::ReferentialAction::SetDefault;
        default: return model::ReferentialAction::NoAction;
    }
}

// Fills a schema in one pass; the catalogue and the schema are borrowed and must outlive it. The
// private steps return false only when their query fails; a thing the model cannot hold becomes a
// note and the reading goes on.
class SchemaReader {
public:
    SchemaReader(Catalogue& cat, const std::string& schemaName, model::Schema& out) : cat_(cat), schema_{schemaName}, out_(out) {}

    bool read() {
        const PgResult tables = cat_.query(kTables, schema_);
        if (!tables) return false;
        for (int row = 0; row < PQntuples(tables.get()); ++row) {
            // The position is taken before the table is appended, so the first table gets 0.
            // Positions are kept rather than pointers because the vector may move its elements as
            // it grows.
            byOid_[value(tables.get(), row, 0)] = out_.tables.size();
            out_.tables.emplace_back().name = value(tables.get(), row, 1);
        }
        // The first step that fails skips the rest. columns() has to come before constraints(), or
        // check() would find no column to attach to and put such checks on the table.
        if (!columns() || !indexes() || !constraints() || !types() || !others()) return false;
        for (model::SchemaTable& t : out_.tables) model::orderIndexes(t);
        // Sorting moves the tables and makes the positions in byOid_ stale, so it has to stay
        // after the last lookup.
        std::sort(out_.tables.begin(), out_.tables.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        return true;
    }

private:
    // Null for a table that kTables did not list: a partition's columns, indexes and constraints
    // still come back from the other queries, and callers pass over them. The pointer stays good
    // during those steps because no table is added after the first loop of read().
    model::SchemaTable* table(PGresult* r, int row) {
        const auto found = byOid_.find(value(r, row, 0));
        return found == byOid_.end() ? nullptr : &out_.tables[found->second];
    }
    void note(const model::SchemaTable& t, const std::string& what) { out_.notes.push_back(t.name + ": " + what); }

    bool columns() {
        const PgResult result = cat_.query(kColumns, schema_);
        if (!result) return false;
        PGresult* r = result.get();
        for (int row = 0; row < PQntuples(r); ++row) {
            model::SchemaTable* t = table(r, row);
            if (!t) continue;
            model::SchemaColumn c;
            c.name = value(r, row, 1);
            c.type = model::parseSqlType(value(r, row, 2));
            c.notNull = flag(r, row, 3);
            // pg_attrdef holds a generated column's expression as well as an ordinary default. The
            // text is therefore taken for both, and the branch for generated columns quotes it in
            // the note before dropping it.
            if (!isNull(r, row, 4)) c.defaultValue = value(r, row, 4);
            // attidentity is 'a' for GENERATED ALWAYS, 'd' for BY DEFAULT and empty for a column
            // that is no identity.
            const std::string identity = value(r, row, 5);
            if (identity == "a") c.generated = model::Generated::AlwaysIdentity;
            if (identity == "d") c.generated = model::Generated::Identity;
            if (!value(r, row, 6).empty()) {
                // What is left out is the expression: the column itself is still added below, as a
                // plain one.
                note(*t, "column " + c.name + " is generated (" + (c.defaultValue ? *c.defaultValue : "") + "); left out");
                c.defaultValue.reset();
            }
            if (!isNull(r, row, 7)) c.collation = value(r, row, 7);
            if (!isNull(r, row, 8)) c.typeName = value(r, row, 8);
            // A serial column: its default takes the next value of a sequence of its own.
            if (identity.empty() && flag(r, row, 9) && c.defaultValue && c.defaultValue->starts_with("nextval(")) {
                // pg_get_serial_sequence answers for identity columns too, which is why the
                // condition asks for an empty identity. A nextval default on a sequence the column
                // does not own stays an ordinary default.
                c.generated = model::Generated::Serial;
                c.defaultValue.reset();
            }
            t->columns.push_back(std::move(c));
        }
        return true;
    }

    // The query gives one row per index column, so an index on two columns with one INCLUDE column
    // is three rows and becomes one SchemaIndex. The fields that belong to the whole index are
    // read from its first row.
    bool indexes() {
        const PgResult result = cat_.query(kIndexColumns, schema_);
        if (!result) return false;
        PGresult* r = result.get();
        // Has no step of its own: the inner loop moves `row` past the index. That loop takes at
        // least the row it starts on, and the query's order keeps the rows of one index together.
        for (int row = 0; row < PQntuples(r);) {
            model::SchemaTable* t = table(r, row);
            model::SchemaIndex i;
            i.name = value(r, row, 1);
            // A primary key's index is marked unique as well, so primary is tested first.
            i.kind = flag(r, row, 2) ? model::IndexKind::Primary : flag(r, row, 3) ? model::IndexKind::Unique : model::IndexKind::Plain;
            if (!isNull(r, row, 4)) i.predicate = value(r, row, 4);
            i.method = value(r, row, 5) == "btree" ? "" : value(r, row, 5);
            const std::string constraint = value(r, row, 12);
            // Tells a UNIQUE constraint from an index made by CREATE UNIQUE INDEX, which has no
            // constraint row and so an empty type here.
            i.constraint = constraint == "u";
            // One reason is enough to drop the whole index; they are collected so that the note
            // can name them together.
            std::vector<std::string> leftOut;
            if (constraint == "x") leftOut.push_back("it is an exclusion constraint");
            if (flag(r, row, 13)) leftOut.push_back("it has NULLS NOT DISTINCT");
            const std::string oid = value(r, row, 0);
            for (; row < PQntuples(r) && value(r, row, 0) == oid && value(r, row, 1) == i.name; ++row) {
                const std::string text = value(r, row, 8);
                // Columns past indnkeyatts are INCLUDE columns, which have no direction, operator
                // class or collation to read.
                if (!flag(r, row, 6)) {
                    i.include.push_back(text);
                    continue;
                }
                model::IndexColumn c;
                c.expression = flag(r, row, 7);
                c.name = c.expression ? model::withoutOuterParentheses(text) : text;
                // pg_get_indexdef writes a name in quotes where SQL needs them; the model keeps the name.
                if (!c.expression) c.name = model::nameOf(model::sqlTokens(text).front());
                // In indoption, bit 1 means DESC and bit 2 means NULLS FIRST.
                const int option = std::atoi(value(r, row, 9).c_str());
                c.descending = (option & 1) != 0;
                const bool nullsFirst = (option & 2) != 0;
                // PostgreSQL puts nulls last for ascending and first for descending columns, and
                // the order is recorded only where it departs from that. Options 0 and 3 are the
                // defaults and record nothing; 2 (ascending, nulls first) records First, and 1
                // (descending, nulls last) records Last.
                if (nullsFirst != c.descending) c.nulls = nullsFirst ? model::NullsOrder::First : model::NullsOrder::Last;
                if (!flag(r, row, 10)) leftOut.push_back("its column " + text + " has an operator class of its own");
                if (!flag(r, row, 11)) leftOut.push_back("its column " + text + " has a collation of its own");
                i.columns.push_back(std::move(c));
            }
            // INCLUDE columns come quoted by the server in the same way as key columns, so "Order
            // Id" in quotes is turned back into the bare name.
            for (std::string& name : i.include) name = model::nameOf(model::sqlTokens(name).front());
            // Tested only now because the inner loop had to consume the index's rows first;
            // leaving earlier would meet the same row again without end.
            if (!t) continue;
            if (!leftOut.empty()) {
                std::string why;
                for (const std::string& w : leftOut) why += (why.empty() ? "" : "; ") + w;
                note(*t, "index \"" + i.name + "\": " + why + ", which the dictionary does not keep; left out");
                continue;
            }
            t->indexes.push_back(std::move(i));
        }
        return true;
    }

    bool constraints() {
        const PgResult result = cat_.query(kConstraints, schema_);
        if (!result) return false;
        PGresult* r = result.get();
        for (int row = 0; row < PQntuples(r); ++row) {
            model::SchemaTable* t = table(r, row);
            if (!t) continue;
            const std::string name = value(r, row, 1), type = value(r, row, 2), definition = value(r, row, 3);
            // For a check these are the columns its expression mentions; one that mentions none
            // gives an empty list.
            const std::vector<std::string> columns = split(value(r, row, 4), '\1');
            if (!flag(r, row, 13)) note(*t, "constraint \"" + name + "\" is NOT VALID, which the dictionary does not keep; kept as valid");
            if (type == "c") {
                check(*t, name, definition, columns);
            } else if (type == "f") {
                model::ForeignKey fk;
                fk.name = name;
                fk.columns = columns;
                fk.table = value(r, row, 5);
                // The flag compares the referenced table's schema with the one being read. The key
                // is kept either way, with the table's bare name.
                if (!flag(r, row, 6)) note(*t, "foreign key \"" + name + "\" references a table of another schema; its schema is not kept");
                // Joined in the order of confkey, so that each referenced column stands at the
                // same position as its partner in `columns`.
                fk.referenced = split(value(r, row, 7), '\1');
                fk.onUpdate = actionOf(value(r, row, 8));
                fk.onDelete = actionOf(value(r, row, 9));
                const std::string match = value(r, row, 10);
                fk.matchFull = match == "f";
                // The note concerns the match type alone: the key is still added, with matchFull
                // false.
                if (match == "p") note(*t, "foreign key \"" + name + "\": MATCH PARTIAL; left out");
                fk.deferrable = flag(r, row, 11);
                fk.initiallyDeferred = flag(r, row, 12);
                t->foreignKeys.push_back(std::move(fk));
            } else {
                // Exclusion constraints and constraint triggers end here. The index behind an
                // exclusion constraint gets a note of its own from indexes().
                note(*t, "constraint \"" + name + "\" (" + definition + "), which the dictionary does not keep; left out");
            }
        }
        return true;
    }

    // A check on one column belongs to it (its name left out when it is the one PostgreSQL
    // gives); any other is the table's.
    void check(model::SchemaTable& t, const std::string& name, const std::string& definition,
               const std::vector<std::string>& columns) {
        if (definition.ends_with(" NO INHERIT")) note(t, "check \"" + name + "\": NO INHERIT; left out");
        const std::string expression = checkExpression(definition);
        // On a table "orders", a check on "qty" named "orders_qty_check" goes to that column with
        // an empty name, while one named "qty_positive" keeps its name. A check on "qty" and
        // "price", or on no column, falls through to the table, where "orders_check" is the name
        // left out.
        if (columns.size() == 1) {
            for (model::SchemaColumn& c : t.columns) {
                if (c.name != columns.front()) continue;
                c.checks.push_back({name == t.name + "_" + c.name + "_check" ? "" : name, expression});
                return;
            }
        }
        t.checks.push_back({name == t.name + "_check" ? "" : name, expression});
    }

    bool types() {
        const PgResult result = cat_.query(kTypes, schema_);
        if (!result) return false;
        PGresult* r = result.get();
        for (int row = 0; row < PQntuples(r); ++row) {
            model::UserType type;
            type.name = value(r, row, 0);
            if (value(r, row, 1) == "e") {
                // An enum without labels arrives as NULL and gets an empty list.
                type.labels = split(value(r, row, 2), '\1');
            } else {
                type.kind = model::UserType::Kind::Domain;
                type.base = model::parseSqlType(value(r, row, 3));
                type.notNull = flag(r, row, 4);
                if (!isNull(r, row, 5)) type.defaultValue = value(r, row, 5);
                for (const std::string& c : split(value(r, row, 6), '\1')) {
                    // An unnamed check arrives as "\2CHECK (VALUE > 0)": the separator is at 0, so
                    // the name is empty and the expression becomes "VALUE > 0".
                    const std::size_t at = c.find('\2');
                    type.checks.push_back({c.substr(0, at), checkExpression(c.substr(at + 1))});
                }
            }
            out_.types.push_back(std::move(type));
        }
        return true;
    }

    bool others() {
        const PgResult result = cat_.query(kOthers, schema_);
        if (!result) return false;
        for (int row = 0; row < PQntuples(result.get()); ++row)
            out_.notes.push_back(value(result.get(), row, 0) + ": the dictionary keeps tables only; left out");
        return true;
    }

    Catalogue& cat_;
    // Kept as a list because it is passed as it stands as the parameters of each query: one entry,
    // the schema's name, or "" for the current schema.
    std::vector<std::string> schema_;
    model::Schema& out_;
    // From a table's oid, as the text the server sent, to its position in out_.tables; good until
    // read() sorts them.
    std::map<std::string, std::size_t> byOid_;
};

}  // namespace

bool readPostgresSchema(const std::string& conninfo, const std::string& schemaName, model::Schema& out, std::string& error) {
    // Emptied at the start and again after a failed read, so a caller sees neither old contents
    // nor half a schema.
    out = {};
    PgConnection c;
    if (!c.connect(conninfo, kLockTimeout)) {
        error = "cannot connect to the PostgreSQL server: " + c.why();
        return false;
    }
    Catalogue cat(c);
    // One snapshot: the catalogue is read as one moment of the database.
    PgResult begin = c.exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    // The server writes an expression's types and functions with their schema unless that schema
    // is the one searched: searching the schema read gives them as its own SQL names them.
    const bool searched = cat.query("SELECT set_config('search_path', quote_ident(COALESCE(NULLIF($1, ''), current_schema())), true)",
                                    {schemaName}) != nullptr;
    const bool read = searched && SchemaReader(cat, schemaName, out).read();
    // Sent after a failed read too, where the server answers it by rolling back. The search path
    // was set for this transaction alone (the `true` passed to set_config), so it ends here as
    // well.
    PgResult end = c.exec("COMMIT");
    if (!read) {
        error = "reading the PostgreSQL catalogue failed: " + cat.error();
        out = {};
        return false;
    }
    return true;
}

}  // namespace zeb::commands
