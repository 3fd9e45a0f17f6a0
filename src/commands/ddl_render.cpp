/*
 * Turns a schema into SQL text for SQLite or PostgreSQL. Renderer does the work: render() puts the
 * user types first, then each table with its indexes, and for PostgreSQL the foreign keys last;
 * SQLite gets those inside CREATE TABLE. Where a dialect lacks a feature, a substitute is written
 * or the feature is dropped, and the notes about this go to the caller's list, apart from the SQL.
 * DdlPieces hands out the same fragments one at a time through a Renderer made for the call, so
 * single statements and whole scripts are worded alike.
 */
#include "commands/ddl_render.h"

#include "model/schema_fields.h"
#include "model/sql_tokens.h"

namespace zeb::commands {
namespace {

using model::SqlDialect;

// An expression is put in parentheses as it stands, while a plain column is quoted as a name: a
// descending column `city` with nulls last gives "city" DESC NULLS LAST, and the expression
// lower(city) gives (lower(city)).
std::string indexParts(const std::vector<model::IndexColumn>& columns) {
    std::string out;
    for (const model::IndexColumn& c : columns) {
        if (!out.empty()) out += ", ";
        out += c.expression ? "(" + c.name + ")" : quoteName(c.name);
        if (c.descending) out += " DESC";
        if (c.nulls == model::NullsOrder::First) out += " NULLS FIRST";
        if (c.nulls == model::NullsOrder::Last) out += " NULLS LAST";
    }
    return out;
}

// Without a name the CONSTRAINT part is left out and the database picks a name itself. The
// expression is written unchanged.
std::string checkText(const model::Check& c) {
    return (c.name.empty() ? "" : "CONSTRAINT " + quoteName(c.name) + " ") + "CHECK (" + c.expression + ")";
}

// SQLite takes a DEFAULT without parentheses only for a literal.
bool isLiteral(const std::string& expression) {
    const std::vector<model::SqlToken> t = model::sqlTokens(expression);
    // A signed number is two tokens: -1 is a minus and a number, and still counts as a literal.
    if (t.size() == 2 && (t[0].isPunctuation('-') || t[0].isPunctuation('+')) && t[1].kind == model::SqlToken::Kind::Number)
        return true;
    // Longer expressions such as 1 + 2 are no literals, and neither is an empty one, which has no
    // tokens.
    if (t.size() != 1) return false;
    if (t[0].kind == model::SqlToken::Kind::Number || t[0].kind == model::SqlToken::Kind::String) return true;
    for (const char* word : {"NULL", "TRUE", "FALSE", "CURRENT_TIME", "CURRENT_DATE", "CURRENT_TIMESTAMP"})
        if (t[0].isWord(word)) return true;
    return false;
}

// The comment lines for a person's words, each line its own "--" line.
std::string commentLines(const std::string& text, const std::string& indent) {
    std::string out;
    std::size_t from = 0;
    // `from` may equal the size: an empty text still gives one comment line, and a text that ends
    // in a newline gives a last, empty one.
    while (from <= text.size()) {
        const std::size_t end = text.find('\n', from);
        std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
        // Control characters become blanks. A carriage return ends a "--" comment in PostgreSQL,
        // so one left in place would let the rest of the remark be read as SQL.
        for (char& c : line)
            if (static_cast<unsigned char>(c) < 0x20) c = ' ';
        out += indent + "-- " + line + "\n";
        if (end == std::string::npos) break;
        from = end + 1;
    }
    return out;
}

// Renders one schema for one dialect. It keeps references to the schema and the list of notes, so
// both must outlive it; calls append to the list and do not clear it.
class Renderer {
public:
    Renderer(const model::Schema& schema, SqlDialect dialect, std::vector<std::string>& notes)
        : schema_(schema), dialect_(dialect), notes_(notes) {}

    std::string render() {
        std::string out;
        // Types come before the tables because PostgreSQL must know a type when a column names it.
        // SQLite gets none; columnType writes the base type there.
        if (dialect_ == SqlDialect::Postgresql) {
            for (const model::UserType& type : schema_.types) out += typeStatement(type);
            if (!schema_.types.empty()) out += "\n";
        }
        for (const model::SchemaTable& t : schema_.tables) out += table(t) + "\n";
        // PostgreSQL checks a reference when it is made: the foreign keys follow every table.
        if (dialect_ == SqlDialect::Postgresql) {
            std::string references;
            for (const model::SchemaTable& t : schema_.tables)
                for (const model::ForeignKey& fk : t.foreignKeys)
                    references += "ALTER TABLE " + quoteName(t.name) + " ADD " + foreignKey(fk) + ";\n";
            if (!references.empty()) out += references + "\n";
        }
        return out;
    }

    std::string typeStatement(const model::UserType& type) {
        if (type.kind == model::UserType::Kind::Enum) {
            std::string labels;
            for (const std::string& l : type.labels) {
                std::string quoted = "'";
                // A quote inside a label is doubled, so the label it's is written as 'it''s'.
                for (const char c : l) quoted += c == '\'' ? std::string("''") : std::string(1, c);
                labels += (labels.empty() ? "" : ", ") + quoted + "'";
            }
            return "CREATE TYPE " + quoteName(type.name) + " AS ENUM (" + labels + ");\n";
        }
        std::string out = "CREATE DOMAIN " + quoteName(type.name) + " AS " + model::sqlTypeText(type.base, dialect_);
        if (type.defaultValue) out += " DEFAULT " + *type.defaultValue;
        if (type.notNull) out += " NOT NULL";
        for (const model::Check& c : type.checks) out += " " + checkText(c);
        return out + ";\n";
    }

    std::string columnType(const model::SchemaTable& t, const model::SchemaColumn& c) {
        // A named type wins in PostgreSQL and returns at once, before SERIAL is considered. For
        // SQLite the note is made and the code goes on to write the base type.
        if (!c.typeName.empty()) {
            if (dialect_ == SqlDialect::Postgresql) return quoteName(c.typeName);
            note(t, "column " + c.name + " has the type " + c.typeName + ", which SQLite does not have; written as " +
                        model::sqlTypeText(c.type, dialect_));
        }
        // SERIAL takes the place of the type itself, which is why column() adds nothing for it
        // later. For a kind that is no integer the switch only makes a note, and the plain type
        // below is returned.
        if (dialect_ == SqlDialect::Postgresql && c.generated == model::Generated::Serial) {
            switch (c.type.kind) {
                case model::ColumnKind::SmallInt: return "SMALLSERIAL";
                case model::ColumnKind::Integer: return "SERIAL";
                case model::ColumnKind::BigInt: return "BIGSERIAL";
                default: note(t, "column " + c.name + " is SERIAL, which PostgreSQL has only for integers; written without");
            }
        }
        return model::sqlTypeText(c.type, dialect_);
    }

    // Whether `c` is written as SQLite's INTEGER PRIMARY KEY AUTOINCREMENT (then the table has no
    // primary key constraint of its own).
    bool inlineAutoincrement(const model::SchemaTable& t, const model::SchemaColumn& c) {
        // SQLite accepts AUTOINCREMENT only on a column declared INTEGER PRIMARY KEY, so the
        // primary key must be this one column, ascending. A table without a primary key gives
        // false.
        if (c.generated != model::Generated::Autoincrement || dialect_ != SqlDialect::Sqlite) return false;
        const model::SchemaIndex* pk = model::primaryKey(t);
        return pk && pk->columns.size() == 1 && pk->columns.front().name == c.name && !pk->columns.front().descending;
    }

    std::string column(const model::SchemaTable& t, const model::SchemaColumn& c) {
        std::string out = quoteName(c.name) + " ";
        // The fixed wording replaces the type, so columnType is not asked and the column's
        // collation is not written.
        if (inlineAutoincrement(t, c)) return out + "INTEGER PRIMARY KEY AUTOINCREMENT" + constraints(t, c);
        out += columnType(t, c);
        if (!c.collation.empty()) out += " COLLATE " + quoteName(c.collation);
        switch (c.generated) {
            case model::Generated::Identity:
            case model::Generated::AlwaysIdentity:
                if (dialect_ == SqlDialect::Postgresql)
                    out += c.generated == model::Generated::Identity ? " GENERATED BY DEFAULT AS IDENTITY" : " GENERATED ALWAYS AS IDENTITY";
                else
                    note(t, "column " + c.name + " is an identity column, which SQLite does not have; written without");
                break;
            case model::Generated::Serial:
                if (dialect_ == SqlDialect::Sqlite) note(t, "column " + c.name + " is SERIAL, which SQLite does not have; written without");
                break;
            // In SQLite this case is reached only when inlineAutoincrement said no, so the column
            // keeps its type and loses the numbering. PostgreSQL has no AUTOINCREMENT, and an
            // identity column that still accepts given values stands in for it.
            case model::Generated::Autoincrement:
                if (dialect_ == SqlDialect::Postgresql) out += " GENERATED BY DEFAULT AS IDENTITY";
                else note(t, "column " + c.name + " is AUTOINCREMENT, which SQLite takes only on an INTEGER PRIMARY KEY of one column; written without");
                break;
            case model::Generated::None: break;
        }
        return out + constraints(t, c);
    }

    // For SQLite, 5 and 'x' stay as they are while 1 + 2 becomes (1 + 2). PostgreSQL takes
    // expressions without parentheses.
    std::string defaultValue(const std::string& expression) const {
        return dialect_ == SqlDialect::Postgresql || isLiteral(expression) ? expression : "(" + expression + ")";
    }

    std::string constraints(const model::SchemaTable&, const model::SchemaColumn& c) {
        std::string out;
        if (c.defaultValue) out += " DEFAULT " + defaultValue(*c.defaultValue);
        if (c.notNull) out += " NOT NULL";
        for (const model::Check& check : c.checks) out += " " + checkText(check);
        return out;
    }

    std::string foreignKey(const model::ForeignKey& fk) {
        std::string out = "CONSTRAINT " + quoteName(fk.name) + " FOREIGN KEY (" + quotedNames(fk.columns) + ") REFERENCES " +
                          quoteName(fk.table);
        // With no referenced columns the list is left out, and the reference then means the
        // primary key of the other table.
        if (!fk.referenced.empty()) out += " (" + quotedNames(fk.referenced) + ")";
        if (fk.matchFull && dialect_ == SqlDialect::Postgresql) out += " MATCH FULL";
        // NO ACTION is what both databases assume when nothing is written, so it is omitted.
        if (fk.onDelete != model::ReferentialAction::NoAction) out += std::string(" ON DELETE ") + model::actionText(fk.onDelete);
        if (fk.onUpdate != model::ReferentialAction::NoAction) out += std::string(" ON UPDATE ") + model::actionText(fk.onUpdate);
        if (fk.deferrable) out += fk.initiallyDeferred ? " DEFERRABLE INITIALLY DEFERRED" : " DEFERRABLE";
        return out;
    }

    std::string table(const model::SchemaTable& t) { return createTable(t, t.name) + indexes(t); }

    // The CREATE TABLE statement alone, for the table named `as`.
    std::string createTable(const model::SchemaTable& t, const std::string& as) {
        std::string out = "CREATE TABLE " + quoteName(as) + " (";
        // Each item writes the separator before itself: a bare line break for the first, a comma
        // and a line break from then on. So no comma is left over before the closing parenthesis,
        // whichever item comes last.
        const char* separator = "\n";
        bool primaryInline = false;
        for (const model::SchemaColumn& c : t.columns) {
            out += separator;
            // The remark comes after the separator, because a comma that followed it on the same
            // line would be part of the comment.
            if (!c.remark.empty()) out += commentLines(c.remark, "    ");
            out += "    " + column(t, c);
            // Remembers that a column already carries the primary key. Writing the constraint
            // below as well would give the table two primary keys, which SQLite refuses.
            primaryInline = primaryInline || inlineAutoincrement(t, c);
            separator = ",\n";
        }
        const auto line = [&](const std::string& text) {
            out += separator + std::string("    ") + text;
            separator = ",\n";
        };
        for (const model::SchemaIndex& i : t.indexes) {
            if (i.kind == model::IndexKind::Primary && !primaryInline)
                line("CONSTRAINT " + quoteName(i.name) + " PRIMARY KEY (" + indexParts(i.columns) + ")");
            if (i.kind == model::IndexKind::Unique && i.constraint) {
                std::string unique = "CONSTRAINT " + quoteName(i.name) + " UNIQUE (" + indexParts(i.columns) + ")";
                if (!i.include.empty() && dialect_ == SqlDialect::Postgresql) unique += " INCLUDE (" + quotedNames(i.include) + ")";
                line(unique);
            }
        }
        for (const model::Check& c : t.checks) line(checkText(c));
        // SQLite does not look up the referenced table when it creates this one, so the foreign
        // keys can stand here whatever the order of the tables. PostgreSQL gets them from
        // render().
        if (dialect_ == SqlDialect::Sqlite)
            for (const model::ForeignKey& fk : t.foreignKeys) {
                if (fk.matchFull) note(t, "foreign key " + fk.name + " is MATCH FULL, which SQLite does not enforce; written without");
                line(foreignKey(fk));
            }
        return out + "\n);\n";
    }

    // The CREATE INDEX statements of the indexes that are not constraints of the table.
    std::string indexes(const model::SchemaTable& t) {
        std::string out;
        for (const model::SchemaIndex& i : t.indexes)
            if (!isTableConstraint(i)) out += index(t, i);
        return out;
    }

    std::string index(const model::SchemaTable& t, const model::SchemaIndex& i) {
        std::string out = std::string("CREATE ") + (i.kind == model::IndexKind::Unique ? "UNIQUE " : "") + "INDEX " +
                          quoteName(i.name) + " ON " + quoteName(t.name);
        if (dialect_ == SqlDialect::Postgresql) {
            if (!i.method.empty()) out += " USING " + i.method;
            out += " (" + indexParts(i.columns) + ")";
            if (!i.include.empty()) out += " INCLUDE (" + quotedNames(i.include) + ")";
        } else {
            // The parts are copied because the NULLS order has to be cleared for indexParts, and
            // the schema is const. Each column with such an order makes its own note.
            std::vector<model::IndexColumn> parts = i.columns;
            for (model::IndexColumn& c : parts) {
                if (c.nulls != model::NullsOrder::Default)
                    note(t, "index " + i.name + ": SQLite takes no NULLS FIRST or LAST in an index; written without");
                c.nulls = model::NullsOrder::Default;
            }
            if (!i.method.empty()) note(t, "index " + i.name + " uses " + i.method + ", which SQLite does not have; written as a plain index");
            if (!i.include.empty()) note(t, "index " + i.name + ": SQLite takes no INCLUDE columns; written without");
            out += " (" + indexParts(parts) + ")";
        }
        // Both dialects have partial indexes, so the predicate is written for either.
        if (!i.predicate.empty()) out += " WHERE " + i.predicate;
        return out + ";\n";
    }

private:
    void note(const model::SchemaTable& t, const std::string& what) { notes_.push_back(t.name + ": " + what); }

    const model::Schema& schema_;
    SqlDialect dialect_;
    std::vector<std::string>& notes_;
};

}  // namespace

// Decides which statement an index belongs to, and must agree with the conditions in createTable:
// if they differed, an index would be written twice or not at all. A unique index that is no
// constraint gives false and becomes CREATE UNIQUE INDEX.
bool isTableConstraint(const model::SchemaIndex& index) {
    return index.kind == model::IndexKind::Primary || (index.kind == model::IndexKind::Unique && index.constraint);
}

// Notes from separate calls gather in the one list, so asking for a column and then for its whole
// table can report the same thing twice.
DdlPieces::DdlPieces(const model::Schema& schema, SqlDialect dialect, std::vector<std::string>& notes)
    : schema_(schema), dialect_(dialect), notes_(notes) {}

std::string DdlPieces::createTable(const model::SchemaTable& t, const std::string& as) const {
    return Renderer(schema_, dialect_, notes_).createTable(t, as);
}
// The statements name the table by its own name in the schema, even if createTable was asked for
// another one.
std::string DdlPieces::indexes(const model::SchemaTable& t) const { return Renderer(schema_, dialect_, notes_).indexes(t); }
std::string DdlPieces::index(const model::SchemaTable& t, const model::SchemaIndex& i) const {
    return Renderer(schema_, dialect_, notes_).index(t, i);
}
std::string DdlPieces::column(const model::SchemaTable& t, const model::SchemaColumn& c) const {
    return Renderer(schema_, dialect_, notes_).column(t, c);
}
std::string DdlPieces::columnType(const model::SchemaTable& t, const model::SchemaColumn& c) const {
    return Renderer(schema_, dialect_, notes_).columnType(t, c);
}
std::string DdlPieces::foreignKey(const model::ForeignKey& fk) const { return Renderer(schema_, dialect_, notes_).foreignKey(fk); }
std::string DdlPieces::check(const model::Check& c) const { return checkText(c); }
// The PostgreSQL statement comes out whatever the dialect is; render() asks for types only when
// the dialect is PostgreSQL, and a caller must make the same choice.
std::string DdlPieces::type(const model::UserType& t) const { return Renderer(schema_, dialect_, notes_).typeStatement(t); }
std::string DdlPieces::defaultValue(const std::string& expression) const {
    return Renderer(schema_, dialect_, notes_).defaultValue(expression);
}
std::string DdlPieces::parts(const std::vector<model::IndexColumn>& columns) const { return indexParts(columns); }

// The names id and city become "id", "city"; an empty list gives an empty string, so callers leave
// out the parentheses themselves where a list is optional.
std::string quotedNames(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + quoteName(n);
    return out;
}

// A double quote in the name is doubled, so a"b becomes "a""b" and cannot end the name early.
// Quoting also lets reserved words serve as names and keeps PostgreSQL from folding capitals to
// lower case.
std::string quoteName(std::string_view name) {
    std::string out = "\"";
    for (const char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string renderDdl(const model::Schema& schema, SqlDialect dialect, std::vector<std::string>& notes) {
    return Renderer(schema, dialect, notes).render();
}

}  // namespace zeb::commands
