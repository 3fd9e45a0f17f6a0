#include "commands/migrate_plan.h"

#include <algorithm>
#include <map>
#include <set>

#include "commands/ddl_render.h"

namespace zeb::commands {
namespace {

using Kind = SchemaDifference::Kind;
using model::SqlDialect;

using model::findNamed;

const model::SchemaColumn* columnOf(const model::SchemaTable* t, const std::string& name) {
    return t ? findNamed(t->columns, name) : nullptr;
}

// The index a difference names: the primary key by its kind (SQLite gives it no name of its own).
const model::SchemaIndex* indexOf(const model::SchemaTable* t, const std::string& name) {
    if (t == nullptr) return nullptr;
    if (name == "primary key") return model::primaryKey(*t);
    const model::SchemaIndex* found = findNamed(t->indexes, name);
    return found && found->kind != model::IndexKind::Primary ? found : nullptr;
}

std::string q(const std::string& name) { return quoteName(name); }

bool isInteger(model::ColumnKind k) {
    return k == model::ColumnKind::Boolean || k == model::ColumnKind::SmallInt || k == model::ColumnKind::Integer ||
           k == model::ColumnKind::BigInt;
}

int integerRank(model::ColumnKind k) {
    switch (k) {
        case model::ColumnKind::Boolean: return 1;
        case model::ColumnKind::SmallInt: return 2;
        case model::ColumnKind::Integer: return 3;
        default: return 4;
    }
}

// Whether some value of type `from` does not fit type `to`: a shorter text, fewer digits, a
// smaller integer, another kind of value altogether.
bool narrows(const model::ColumnType& from, const model::ColumnType& to) {
    using model::ColumnKind;
    if (from == to) return false;
    if (to.kind == ColumnKind::Text) return to.length != 0 && (from.kind != ColumnKind::Text || from.length == 0 || to.length < from.length);
    if (isInteger(from.kind) && isInteger(to.kind)) return integerRank(to.kind) < integerRank(from.kind);
    if (from.kind == ColumnKind::Decimal && to.kind == ColumnKind::Decimal)
        return to.length != 0 && (from.length == 0 || to.length - to.scale < from.length - from.scale || to.scale < from.scale);
    if (isInteger(from.kind) && to.kind == ColumnKind::Decimal) {
        const int digits[] = {0, 1, 5, 10, 19};
        return to.length != 0 && to.length - to.scale < digits[integerRank(from.kind)];
    }
    if (isInteger(from.kind) && to.kind == ColumnKind::Double) return from.kind == ColumnKind::BigInt;
    if (from.kind == ColumnKind::Real && to.kind == ColumnKind::Double) return false;
    if (from.kind == ColumnKind::Date && to.kind == ColumnKind::Timestamp) return false;
    return true;
}

std::vector<std::string> plainParts(const model::SchemaIndex& index) {
    std::vector<std::string> out;
    for (const model::IndexColumn& c : index.columns) out.push_back(c.expression ? "(" + c.name + ")" : q(c.name));
    return out;
}

std::string joined(const std::vector<std::string>& parts, const char* separator) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : separator) + p;
    return out;
}

class Planner {
public:
    Planner(const model::Schema& design, const model::Schema& live, SqlDialect dialect, MigrationPlan& plan)
        : design_(design), live_(live), dialect_(dialect), pieces_(design, dialect, notes_), plan_(plan) {}

    void plan(const std::vector<SchemaDifference>& differences) {
        // What needs a table of SQLite rebuilt is gathered first: the rebuild mends all of it.
        if (dialect_ == SqlDialect::Sqlite)
            for (const SchemaDifference& d : differences)
                if (!d.table.empty() && model::findTable(live_, d.table) && model::findTable(design_, d.table) &&
                    needsRebuild(d))
                    rebuilt_[d.table].push_back(&d);
        // A rebuild makes the whole table as designed: it mends every other difference of it too.
        for (const SchemaDifference& d : differences)
            if (auto rebuilt = rebuilt_.find(d.table); rebuilt != rebuilt_.end() && d.kind != Kind::MissingTable &&
                                                       d.kind != Kind::ExtraTable &&
                                                       std::find(rebuilt->second.begin(), rebuilt->second.end(), &d) == rebuilt->second.end())
                rebuilt->second.push_back(&d);
        // The phases, in the order the database takes them.
        for (const SchemaDifference& d : differences) types(d);
        for (const SchemaDifference& d : differences) dropsFirst(d);
        for (const SchemaDifference& d : differences) newTables(d);
        for (const auto& [table, mended] : rebuilt_) rebuild(table, mended);
        for (const SchemaDifference& d : differences) tableChanges(d);
        for (const SchemaDifference& d : differences) keysAfter(d);
        dropTables(differences);
        for (const SchemaDifference& d : differences) dropsLast(d);
        for (const SchemaDifference& d : differences)
            if (d.kind == Kind::NotCompared) plan_.notMended.push_back(differenceLine(d));
        for (const std::string& note : notes_) plan_.notMended.push_back("written without: " + note);
    }

private:
    MigrationStep& step(const SchemaDifference& d, std::vector<std::string> statements, std::string loses = "") {
        plan_.steps.push_back({std::move(statements), differenceLine(d), std::move(loses), {}, ""});
        return plan_.steps.back();
    }

    void notMended(const SchemaDifference& d, const std::string& why) {
        plan_.notMended.push_back(differenceLine(d) + " (" + why + ")");
    }

    bool rebuilding(const std::string& table) const { return rebuilt_.count(table) != 0; }

    // ---- what SQLite's ALTER TABLE cannot do ------------------------------------------------

    bool addableToSqlite(const model::SchemaTable& t, const model::SchemaColumn& c) {
        for (const model::SchemaIndex& i : t.indexes)
            if (isTableConstraint(i))
                for (const model::IndexColumn& part : i.columns)
                    if (!part.expression && part.name == c.name) return false;
        for (const model::ForeignKey& fk : t.foreignKeys)
            if (std::find(fk.columns.begin(), fk.columns.end(), c.name) != fk.columns.end()) return false;
        if (c.generated != model::Generated::None || !c.checks.empty()) return false;
        if (c.defaultValue && pieces_.defaultValue(*c.defaultValue) != *c.defaultValue) return false;  // not a literal
        return !c.notNull || (c.defaultValue && *c.defaultValue != "NULL");
    }

    bool needsRebuild(const SchemaDifference& d) {
        const model::SchemaTable* t = model::findTable(design_, d.table);
        switch (d.kind) {
            case Kind::MissingColumn: return !addableToSqlite(*t, *columnOf(t, d.name));
            case Kind::MissingIndex:
            case Kind::ChangedIndex: {
                const model::SchemaIndex* i = indexOf(t, d.name);
                return i == nullptr || isTableConstraint(*i) ||
                       (d.kind == Kind::ChangedIndex && isTableConstraint(*indexOf(model::findTable(live_, d.table), d.name)));
            }
            case Kind::ExtraIndex: {
                const model::SchemaIndex* i = indexOf(model::findTable(live_, d.table), d.name);
                return i == nullptr || isTableConstraint(*i);
            }
            case Kind::ExtraColumn:
            case Kind::ColumnType:
            case Kind::ColumnConstraint:
            case Kind::MissingForeignKey:
            case Kind::ExtraForeignKey:
            case Kind::ChangedForeignKey:
            case Kind::MissingCheck:
            case Kind::ExtraCheck: return true;
            default: return false;
        }
    }

    // New table, every row copied, old table dropped, new one renamed, indexes and triggers made
    // again: what SQLite's documentation prescribes for a change ALTER TABLE cannot make.
    void rebuild(const std::string& table, const std::vector<const SchemaDifference*>& mended) {
        const model::SchemaTable& d = *model::findTable(design_, table);
        const model::SchemaTable& b = *model::findTable(live_, table);
        const std::string fresh = table + "__zebdict_new";
        std::vector<std::string> kept, dropped;
        for (const model::SchemaColumn& c : b.columns) (columnOf(&d, c.name) ? kept : dropped).push_back(c.name);
        std::vector<std::string> statements = {trimmed(pieces_.createTable(d, fresh))};
        if (!kept.empty())
            statements.push_back("INSERT INTO " + q(fresh) + " (" + quotedNames(kept) + ") SELECT " + quotedNames(kept) +
                                 " FROM " + q(table));
        statements.push_back("DROP TABLE " + q(table));
        statements.push_back("ALTER TABLE " + q(fresh) + " RENAME TO " + q(table));
        for (const std::string& index : split(pieces_.indexes(d))) statements.push_back(index);
        std::string mends;
        for (const SchemaDifference* m : mended) mends += (mends.empty() ? "" : "; ") + differenceLine(*m);
        std::vector<std::string> losses;
        for (const std::string& c : dropped) losses.push_back("drops column " + table + "." + c);
        for (const model::SchemaColumn& c : d.columns)
            if (const model::SchemaColumn* was = columnOf(&b, c.name); was && narrows(was->type, c.type))
                losses.push_back("narrows " + table + "." + c.name + " from " + model::describe(was->type) + " to " +
                                 model::describe(c.type));
        plan_.steps.push_back({std::move(statements), "rebuilds table " + table + ": " + mends, joined(losses, "; "), {}, table});
        MigrationStep& s = plan_.steps.back();
        for (const model::SchemaColumn& c : d.columns) {
            const model::SchemaColumn* was = columnOf(&b, c.name);
            if (was == nullptr && c.notNull && !c.defaultValue && c.generated == model::Generated::None)
                s.probes.push_back({"SELECT count(*) FROM " + q(table),
                                    "rows of " + table + " would get no value in the new NOT NULL column " + c.name});
            if (was == nullptr) continue;  // a new column takes its default: the run itself tells
            if (c.notNull) s.probes.push_back(nullProbe(table, c.name));
            for (const model::Check& check : c.checks) s.probes.push_back(checkProbe(table, check, c.name));
        }
        for (const model::Check& check : d.checks) s.probes.push_back(checkProbe(table, check));
        for (const model::SchemaIndex& i : d.indexes)
            if (i.kind != model::IndexKind::Plain && std::all_of(i.columns.begin(), i.columns.end(), [&](const model::IndexColumn& c) {
                    return c.expression || columnOf(&b, c.name);
                }))
                s.probes.push_back(duplicateProbe(table, i));
        for (const model::ForeignKey& fk : d.foreignKeys)
            if (std::all_of(fk.columns.begin(), fk.columns.end(), [&](const std::string& c) { return columnOf(&b, c); }))
                s.probes.push_back(orphanProbe(table, fk));
    }

    // ---- the phases ---------------------------------------------------------------------

    void types(const SchemaDifference& d) {
        if (d.kind != Kind::MissingType && d.kind != Kind::ChangedType) return;
        if (dialect_ == SqlDialect::Sqlite) return notMended(d, "SQLite has no types of its own");
        const model::UserType* wanted = model::findType(design_, d.name);
        if (d.kind == Kind::MissingType) {
            step(d, {trimmed(pieces_.type(*wanted))});
            return;
        }
        const model::UserType* built = model::findType(live_, d.name);
        // An enum whose labels only grew takes the new ones; any other change of a type is the
        // person's to make (the columns that use it would have to change with it).
        const bool grows = wanted->kind == model::UserType::Kind::Enum && built->kind == wanted->kind &&
                           built->labels.size() < wanted->labels.size() &&
                           std::equal(built->labels.begin(), built->labels.end(), wanted->labels.begin());
        if (!grows) return notMended(d, "a type is changed only by adding labels to an enum");
        std::vector<std::string> statements;
        for (std::size_t n = built->labels.size(); n < wanted->labels.size(); ++n)
            statements.push_back("ALTER TYPE " + q(d.name) + " ADD VALUE " + sqlString(wanted->labels[n]));
        step(d, std::move(statements));
    }

    // Foreign keys and indexes that go or change are dropped before the tables and columns they
    // stand on change.
    void dropsFirst(const SchemaDifference& d) {
        // SQLite drops nothing but a plain index by itself; the rest goes with a rebuild.
        const bool plainIndex = d.kind == Kind::ExtraIndex || d.kind == Kind::ChangedIndex;
        if (rebuilding(d.table) || (dialect_ == SqlDialect::Sqlite && !plainIndex)) return;
        const model::SchemaTable* b = model::findTable(live_, d.table);
        if ((d.kind == Kind::ExtraForeignKey || d.kind == Kind::ChangedForeignKey) && b) {
            step(d, {"ALTER TABLE " + q(d.table) + " DROP CONSTRAINT " + q(d.name)});
        } else if ((d.kind == Kind::ExtraIndex || d.kind == Kind::ChangedIndex) && b) {
            const model::SchemaIndex* i = indexOf(b, d.name);
            if (i == nullptr) return;
            step(d, {isTableConstraint(*i) ? "ALTER TABLE " + q(d.table) + " DROP CONSTRAINT " + q(i->name)
                                           : "DROP INDEX " + q(i->name)});
        } else if (d.kind == Kind::ExtraCheck && b) {
            if (d.name.empty()) return notMended(d, "the database gave the check no name to drop it by");
            step(d, {"ALTER TABLE " + q(d.table) + " DROP CONSTRAINT " + q(d.name)});
        }
    }

    void newTables(const SchemaDifference& d) {
        if (d.kind != Kind::MissingTable) return;
        const model::SchemaTable& t = *model::findTable(design_, d.table);
        std::vector<std::string> statements = {trimmed(pieces_.createTable(t, t.name))};
        for (const std::string& index : split(pieces_.indexes(t))) statements.push_back(index);
        step(d, std::move(statements));
    }

    void tableChanges(const SchemaDifference& d) {
        if (rebuilding(d.table)) return;
        const model::SchemaTable* t = model::findTable(design_, d.table);
        const model::SchemaTable* b = model::findTable(live_, d.table);
        if (t == nullptr || b == nullptr) return;
        const std::string alter = "ALTER TABLE " + q(d.table) + " ";
        switch (d.kind) {
            case Kind::MissingColumn: {
                const model::SchemaColumn& c = *columnOf(t, d.name);
                MigrationStep& s = step(d, {alter + "ADD COLUMN " + pieces_.column(*t, c)});
                if (c.notNull && !c.defaultValue && c.generated == model::Generated::None)
                    s.probes.push_back({"SELECT count(*) FROM " + q(d.table),
                                        "rows of " + d.table + " would get no value in the new NOT NULL column " + c.name});
                for (const model::Check& check : c.checks) s.probes.push_back(checkProbe(d.table, check, c.name));
                break;
            }
            case Kind::ExtraColumn: step(d, {alter + "DROP COLUMN " + q(d.name)}, "drops column " + d.table + "." + d.name); break;
            case Kind::ColumnType: columnType(d, *t, *columnOf(t, d.name), *columnOf(b, d.name)); break;
            case Kind::ColumnConstraint: columnConstraint(d, *t, *columnOf(t, d.name), *columnOf(b, d.name)); break;
            default: break;
        }
    }

    void columnType(const SchemaDifference& d, const model::SchemaTable& t, const model::SchemaColumn& c,
                    const model::SchemaColumn& was) {
        const std::string type = pieces_.columnType(t, c);
        MigrationStep& s = step(d, {"ALTER TABLE " + q(d.table) + " ALTER COLUMN " + q(c.name) + " TYPE " + type + " USING " +
                                    q(c.name) + "::" + type},
                                narrows(was.type, c.type) ? "narrows " + d.table + "." + c.name + " from " +
                                                                model::describe(was.type) + " to " + model::describe(c.type)
                                                          : "");
        if (c.type.kind == model::ColumnKind::Text && c.type.length > 0)
            s.probes.push_back({"SELECT count(*) FROM " + q(d.table) + " WHERE length(" + q(c.name) + "::text) > " +
                                    std::to_string(c.type.length),
                                "values of " + d.table + "." + c.name + " are longer than " + std::to_string(c.type.length)});
    }

    void columnConstraint(const SchemaDifference& d, const model::SchemaTable& t, const model::SchemaColumn& c,
                          const model::SchemaColumn& was) {
        const std::string alter = "ALTER TABLE " + q(d.table) + " ALTER COLUMN " + q(c.name) + " ";
        switch (columnAspectOf(d)) {
            case ColumnAspect::NotNull:
                if (c.notNull) step(d, {alter + "SET NOT NULL"}).probes.push_back(nullProbe(d.table, c.name));
                else step(d, {alter + "DROP NOT NULL"});
                return;
            case ColumnAspect::Default:
                step(d, {c.defaultValue ? alter + "SET DEFAULT " + pieces_.defaultValue(*c.defaultValue) : alter + "DROP DEFAULT"});
                return;
            case ColumnAspect::Collation:
                step(d, {alter + "TYPE " + pieces_.columnType(t, c) +
                         (c.collation.empty() ? "" : " COLLATE " + q(c.collation))});
                return;
            case ColumnAspect::Checks: {
                std::vector<std::string> statements;
                for (const model::Check& check : was.checks) {
                    if (check.name.empty()) return notMended(d, "the database gave the check no name to drop it by");
                    statements.push_back("ALTER TABLE " + q(d.table) + " DROP CONSTRAINT " + q(check.name));
                }
                for (const model::Check& check : c.checks)
                    statements.push_back("ALTER TABLE " + q(d.table) + " ADD " + pieces_.check(check));
                MigrationStep& s = step(d, std::move(statements));
                for (const model::Check& check : c.checks) s.probes.push_back(checkProbe(d.table, check, c.name));
                return;
            }
            case ColumnAspect::Generated: return notMended(d, "how a column's values are generated is changed by hand");
        }
    }

    void keysAfter(const SchemaDifference& d) {
        if (rebuilding(d.table)) return;
        const model::SchemaTable* t = model::findTable(design_, d.table);
        if (t == nullptr) return;
        const bool newTable = model::findTable(live_, d.table) == nullptr;
        if ((d.kind == Kind::MissingIndex || d.kind == Kind::ChangedIndex) && !newTable) {
            const model::SchemaIndex* i = indexOf(t, d.name);
            if (i == nullptr) return;
            std::string sql;
            if (i->kind == model::IndexKind::Primary) {
                sql = "ALTER TABLE " + q(d.table) + " ADD CONSTRAINT " + q(i->name) + " PRIMARY KEY (" + pieces_.parts(i->columns) + ")";
            } else if (isTableConstraint(*i)) {
                sql = "ALTER TABLE " + q(d.table) + " ADD CONSTRAINT " + q(i->name) + " UNIQUE (" + pieces_.parts(i->columns) + ")";
                if (!i->include.empty()) sql += " INCLUDE (" + quotedNames(i->include) + ")";
            } else {
                sql = trimmed(pieces_.index(*t, *i));
            }
            MigrationStep& s = step(d, {sql});
            if (i->kind != model::IndexKind::Plain) s.probes.push_back(duplicateProbe(d.table, *i));
            if (i->kind == model::IndexKind::Primary)
                for (const model::IndexColumn& c : i->columns)
                    if (!c.expression) s.probes.push_back(nullProbe(d.table, c.name));
        }
        // PostgreSQL's foreign keys, new tables' among them, once every table they refer to exists.
        const bool reference = d.kind == Kind::MissingForeignKey || d.kind == Kind::ChangedForeignKey;
        if (reference && dialect_ == SqlDialect::Postgresql) {
            const model::ForeignKey& fk = *findNamed(t->foreignKeys, d.name);
            MigrationStep& s = step(d, {"ALTER TABLE " + q(d.table) + " ADD " + pieces_.foreignKey(fk)});
            if (!newTable) s.probes.push_back(orphanProbe(d.table, fk));
        }
        if (d.kind == Kind::MissingTable && dialect_ == SqlDialect::Postgresql)
            for (const model::ForeignKey& fk : t->foreignKeys)
                step(d, {"ALTER TABLE " + q(d.table) + " ADD " + pieces_.foreignKey(fk)});
        if (d.kind == Kind::MissingCheck && !newTable) {
            const model::Check* check = nullptr;
            for (const model::Check& c : t->checks)
                if (c.name == d.name && d.dictionary.ends_with("CHECK (" + c.expression + ")")) check = &c;
            if (check == nullptr) return notMended(d, "the check could not be found in the design");
            step(d, {"ALTER TABLE " + q(d.table) + " ADD " + pieces_.check(*check)}).probes.push_back(checkProbe(d.table, *check));
        }
    }

    // The tables that go, each after those of them that refer to it.
    void dropTables(const std::vector<SchemaDifference>& differences) {
        std::vector<const SchemaDifference*> left;
        for (const SchemaDifference& d : differences)
            if (d.kind == Kind::ExtraTable) left.push_back(&d);
        while (!left.empty()) {
            const auto referredToByOther = [&](const SchemaDifference* d) {
                return std::any_of(left.begin(), left.end(), [&](const SchemaDifference* other) {
                    const model::SchemaTable* t = model::findTable(live_, other->table);
                    return other != d && t &&
                           std::any_of(t->foreignKeys.begin(), t->foreignKeys.end(),
                                       [&](const model::ForeignKey& fk) { return fk.table == d->table; });
                });
            };
            auto next = std::find_if_not(left.begin(), left.end(), referredToByOther);
            if (next == left.end()) next = left.begin();  // a cycle: the database says which reference stands in the way
            step(**next, {"DROP TABLE " + q((*next)->table)}, "drops table " + (*next)->table);
            left.erase(next);
        }
    }

    void dropsLast(const SchemaDifference& d) {
        if (d.kind == Kind::ExtraType) {
            if (dialect_ == SqlDialect::Sqlite) return;
            step(d, {"DROP TYPE " + q(d.name)}, "drops type " + d.name);
        }
    }

    // ---- probes ---------------------------------------------------------------------------

    Probe nullProbe(const std::string& table, const std::string& column) {
        return {"SELECT count(*) FROM " + q(table) + " WHERE " + q(column) + " IS NULL",
                "rows of " + table + " hold no value in " + column + ", which is to be NOT NULL"};
    }

    Probe checkProbe(const std::string& table, const model::Check& check, const std::string& column = "") {
        return {"SELECT count(*) FROM " + q(table) + " WHERE NOT (" + check.expression + ")",
                "rows of " + table + (column.empty() ? "" : " (column " + column + ")") + " break CHECK (" +
                    check.expression + ")"};
    }

    Probe duplicateProbe(const std::string& table, const model::SchemaIndex& index) {
        const std::string parts = joined(plainParts(index), ", ");
        std::string where = index.predicate.empty() ? "" : " WHERE " + index.predicate;
        // NULLs never clash in a unique key; a primary key's NULLs are probed on their own.
        for (const model::IndexColumn& c : index.columns)
            if (!c.expression) where += (where.empty() ? " WHERE " : " AND ") + q(c.name) + " IS NOT NULL";
        return {"SELECT count(*) FROM (SELECT 1 FROM " + q(table) + where + " GROUP BY " + parts +
                    " HAVING count(*) > 1) AS duplicates",
                "values of " + table + " (" + joined(plainParts(index), ", ") + ") occur more than once, which " +
                    (index.kind == model::IndexKind::Primary ? "the primary key" : "the unique key " + index.name) +
                    " forbids"};
    }

    Probe orphanProbe(const std::string& table, const model::ForeignKey& fk) {
        std::vector<std::string> referenced = fk.referenced;
        if (referenced.empty())
            if (const model::SchemaTable* parent = model::findTable(design_, fk.table))
                if (const model::SchemaIndex* pk = model::primaryKey(*parent))
                    for (const model::IndexColumn& c : pk->columns) referenced.push_back(c.name);
        std::string present, match;
        for (std::size_t n = 0; n < fk.columns.size(); ++n) {
            present += (n ? " AND " : "") + std::string("c.") + q(fk.columns[n]) + " IS NOT NULL";
            if (n < referenced.size()) match += (n ? " AND " : "") + std::string("p.") + q(referenced[n]) + " = c." + q(fk.columns[n]);
        }
        const bool parentThere = model::findTable(live_, fk.table) != nullptr;
        const std::string missing = parentThere ? " AND NOT EXISTS (SELECT 1 FROM " + q(fk.table) + " AS p WHERE " + match + ")" : "";
        return {"SELECT count(*) FROM " + q(table) + " AS c WHERE " + present + missing,
                "rows of " + table + " refer to rows of " + fk.table + " that are not there (foreign key " + fk.name + ")"};
    }

    // ---- text -------------------------------------------------------------------------------

    static std::string trimmed(std::string sql) {
        while (!sql.empty() && (sql.back() == '\n' || sql.back() == ';' || sql.back() == ' ')) sql.pop_back();
        return sql;
    }

    // Statements written one per line block, each ending in ";\n", as single statements.
    static std::vector<std::string> split(const std::string& sql) {
        std::vector<std::string> out;
        std::size_t from = 0;
        while (from < sql.size()) {
            const std::size_t end = sql.find(";\n", from);
            const std::string one = trimmed(sql.substr(from, end == std::string::npos ? std::string::npos : end - from));
            if (!one.empty()) out.push_back(one);
            if (end == std::string::npos) break;
            from = end + 2;
        }
        return out;
    }

    static std::string sqlString(const std::string& text) {
        std::string out = "'";
        for (const char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
        return out + "'";
    }

    const model::Schema& design_;
    const model::Schema& live_;
    SqlDialect dialect_;
    std::vector<std::string> notes_;
    DdlPieces pieces_;
    MigrationPlan& plan_;
    std::map<std::string, std::vector<const SchemaDifference*>> rebuilt_;
};

// The live schema as it will be after the renames, and the statements that make them.
bool applyRenames(const std::vector<Rename>& renames, const model::Schema& design, model::Schema& live, MigrationPlan& plan,
                  std::string& error) {
    for (const Rename& r : renames) {
        model::SchemaTable* table = nullptr;
        for (model::SchemaTable& t : live.tables)
            if (t.name == r.table) table = &t;
        if (table == nullptr) {
            error = "--rename: the database has no table " + r.table;
            return false;
        }
        if (r.column.empty()) {
            if (model::findTable(live, r.to) || !model::findTable(design, r.to)) {
                error = "--rename: " + r.to + (model::findTable(live, r.to) ? " is a table of the database already"
                                                                            : " is no table of the dictionary");
                return false;
            }
            plan.steps.push_back({{"ALTER TABLE " + q(r.table) + " RENAME TO " + q(r.to)}, "renames table " + r.table + " to " + r.to, "", {}, ""});
            for (model::SchemaTable& t : live.tables)
                for (model::ForeignKey& fk : t.foreignKeys)
                    if (fk.table == r.table) fk.table = r.to;
            table->name = r.to;
            continue;
        }
        model::SchemaColumn* column = nullptr;
        for (model::SchemaColumn& c : table->columns)
            if (c.name == r.column) column = &c;
        if (column == nullptr || findNamed(table->columns, r.to)) {
            error = "--rename: " + (column == nullptr ? "table " + r.table + " has no column " + r.column
                                                      : "table " + r.table + " has a column " + r.to + " already");
            return false;
        }
        plan.steps.push_back({{"ALTER TABLE " + q(r.table) + " RENAME COLUMN " + q(r.column) + " TO " + q(r.to)},
                              "renames column " + r.table + "." + r.column + " to " + r.to, "", {}, ""});
        column->name = r.to;
        for (model::SchemaIndex& i : table->indexes)
            for (model::IndexColumn& part : i.columns)
                if (!part.expression && part.name == r.column) part.name = r.to;
        for (model::ForeignKey& fk : table->foreignKeys)
            std::replace(fk.columns.begin(), fk.columns.end(), r.column, r.to);
        for (model::SchemaTable& t : live.tables)
            for (model::ForeignKey& fk : t.foreignKeys)
                if (fk.table == r.table) std::replace(fk.referenced.begin(), fk.referenced.end(), r.column, r.to);
    }
    return true;
}

}  // namespace

bool parseRename(const std::string& text, const model::Schema& live, Rename& out, std::string& error) {
    const std::size_t equals = text.rfind('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == text.size()) {
        error = "--rename takes OLD=NEW or TABLE.OLD=NEW, not \"" + text + "\"";
        return false;
    }
    const std::string from = text.substr(0, equals);
    out = {from, "", text.substr(equals + 1)};
    if (model::findTable(live, from)) return true;
    // A table name with a dot in it is taken whole first; otherwise the first dot ends the table.
    const std::size_t dot = from.find('.');
    if (dot != std::string::npos && model::findTable(live, from.substr(0, dot))) {
        out = {from.substr(0, dot), from.substr(dot + 1), text.substr(equals + 1)};
        return true;
    }
    error = "--rename: the database has no table " + (dot == std::string::npos ? from : from.substr(0, dot));
    return false;
}

bool planMigration(const model::Schema& design, const std::vector<std::string>& designNotRead, const model::Schema& live,
                   SqlDialect dialect, const std::vector<Rename>& renames, MigrationPlan& plan, std::string& error) {
    plan = {};
    model::Schema renamed = live;
    if (!applyRenames(renames, design, renamed, plan, error)) return false;
    plan.renames = plan.steps.size();
    const std::vector<SchemaDifference> differences = allDifferences(design, designNotRead, renamed);
    Planner(design, renamed, dialect, plan).plan(differences);
    return true;
}

}  // namespace zeb::commands
