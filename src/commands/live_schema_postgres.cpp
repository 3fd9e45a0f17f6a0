#include "commands/live_schema_postgres.h"

#include <libpq-fe.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace zeb::commands {
namespace {

struct PgCloser {
    void operator()(PGconn* c) const { PQfinish(c); }
    void operator()(PGresult* r) const { PQclear(r); }
};
using PgConnection = std::unique_ptr<PGconn, PgCloser>;
using PgResult = std::unique_ptr<PGresult, PgCloser>;

std::string firstLine(const char* message) {
    std::string s = message ? message : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

class Catalogue {
public:
    explicit Catalogue(PGconn* c) : c_(c) {}

    // The rows of `sql` with text parameters $1...; null with the reason kept on failure.
    PgResult query(const char* sql, const std::vector<std::string>& parameters) {
        std::vector<const char*> values;
        for (const std::string& p : parameters) values.push_back(p.c_str());
        PgResult r(PQexecParams(c_, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
            error_ = firstLine(PQerrorMessage(c_));
            return nullptr;
        }
        return r;
    }
    const std::string& error() const { return error_; }

private:
    PGconn* c_;
    std::string error_;
};

std::string value(PGresult* r, int row, int col) { return PQgetvalue(r, row, col); }
bool flag(PGresult* r, int row, int col) { return value(r, row, col) == "t"; }

constexpr const char* kTables =
    "SELECT c.oid, c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
    "WHERE n.nspname = COALESCE(NULLIF($1, ''), current_schema()) AND c.relkind IN ('r', 'p') AND NOT c.relispartition ORDER BY c.relname";
constexpr const char* kColumns =
    "SELECT a.attname, format_type(a.atttypid, a.atttypmod) FROM pg_attribute a "
    "WHERE a.attrelid = $1::oid AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum";
// One row per key column of each index, in index order; an expression column has no name.
constexpr const char* kIndexColumns =
    "SELECT ic.relname, x.indisprimary, x.indisunique, x.indpred IS NOT NULL, a.attname IS NULL, "
    "       COALESCE(a.attname, ''), (x.indoption[k.ord - 1] & 1) = 1 "
    "FROM pg_index x JOIN pg_class ic ON ic.oid = x.indexrelid "
    "CROSS JOIN LATERAL unnest(x.indkey::int2[]) WITH ORDINALITY AS k(attnum, ord) "
    "LEFT JOIN pg_attribute a ON a.attrelid = x.indrelid AND a.attnum = k.attnum AND k.attnum > 0 "
    "WHERE x.indrelid = $1::oid AND k.ord <= x.indnkeyatts ORDER BY ic.relname, k.ord";

bool readTable(Catalogue& cat, const std::string& oid, model::SchemaTable& t, std::vector<std::string>& notes) {
    const PgResult columns = cat.query(kColumns, {oid});
    if (!columns) return false;
    for (int row = 0; row < PQntuples(columns.get()); ++row)
        t.columns.push_back({value(columns.get(), row, 0), model::parseSqlType(value(columns.get(), row, 1))});

    const PgResult indexes = cat.query(kIndexColumns, {oid});
    if (!indexes) return false;
    PGresult* r = indexes.get();
    for (int row = 0; row < PQntuples(r);) {
        model::SchemaIndex i{value(r, row, 0), flag(r, row, 1) ? model::IndexKind::Primary : flag(r, row, 2) ? model::IndexKind::Unique : model::IndexKind::Plain, {}};
        bool expression = false;
        const bool partial = flag(r, row, 3);
        for (; row < PQntuples(r) && value(r, row, 0) == i.name; ++row) {
            expression = expression || flag(r, row, 4);
            i.columns.push_back({value(r, row, 5), flag(r, row, 6)});
        }
        if (expression || partial) {
            notes.push_back(t.name + ": index \"" + i.name + "\" is " + (expression ? "on an expression" : "partial") +
                            ", which the dictionary cannot hold; left out");
            continue;
        }
        t.indexes.push_back(std::move(i));
    }
    model::orderIndexes(t);
    return true;
}

}  // namespace

bool readPostgresSchema(const std::string& conninfo, const std::string& schemaName, model::Schema& out, std::string& error) {
    out = {};
    PgConnection c(PQconnectdb(conninfo.c_str()));
    if (!c || PQstatus(c.get()) != CONNECTION_OK) {
        error = "cannot connect to the PostgreSQL server: " + firstLine(c ? PQerrorMessage(c.get()) : "out of memory");
        return false;
    }
    PQsetClientEncoding(c.get(), "UTF8");
    Catalogue cat(c.get());
    const PgResult tables = cat.query(kTables, {schemaName});
    bool read = tables != nullptr;
    for (int row = 0; read && row < PQntuples(tables.get()); ++row) {
        model::SchemaTable t{value(tables.get(), row, 1), {}, {}};
        read = readTable(cat, value(tables.get(), row, 0), t, out.notes);
        out.tables.push_back(std::move(t));
    }
    if (!read) {
        error = "reading the PostgreSQL catalogue failed: " + cat.error();
        out = {};
        return false;
    }
    std::sort(out.tables.begin(), out.tables.end(), [](const model::SchemaTable& a, const model::SchemaTable& b) { return a.name < b.name; });
    return true;
}

}  // namespace zeb::commands
