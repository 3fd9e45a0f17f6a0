#include "commands/sqlite_statement.h"

#include "model/sql_tokens.h"
#include "runtime/text/strings.h"

namespace zeb::commands {
namespace {

using model::SqlToken;
using Tokens = std::vector<SqlToken>;

bool isName(const SqlToken& t) { return t.kind == SqlToken::Kind::Word || t.kind == SqlToken::Kind::QuotedName; }

// The names of the parenthesised list at `open` (a column list of a constraint).
std::vector<std::string> namesIn(const Tokens& t, std::size_t open, std::size_t end) {
    std::vector<std::string> out;
    for (std::size_t n = open + 1; n < end && !t[n].isPunctuation(')'); ++n)
        if (isName(t[n]) && !(t[n].isWord("ASC") || t[n].isWord("DESC") || t[n].isWord("COLLATE"))) out.push_back(model::nameOf(t[n]));
    return out;
}

// The tokens of the table's definitions: each piece between the top-level commas of the
// parenthesis after the table's name, as [begin, end) of `t`.
std::vector<std::pair<std::size_t, std::size_t>> definitions(const Tokens& t, std::size_t open, std::size_t close) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    // Commas inside nested parentheses must not split a definition. In "(a INT, b DECIMAL(10,2))"
    // the outer parentheses are tokens 0 and 11; the comma at 3 splits at depth 0, the one at 8 is
    // at depth 1 and does not, giving [1, 3) and [4, 11).
    int depth = 0;
    std::size_t from = open + 1;
    for (std::size_t n = open + 1; n < close; ++n) {
        if (t[n].isPunctuation('(')) ++depth;
        if (t[n].isPunctuation(')')) --depth;
        if (depth == 0 && t[n].isPunctuation(',')) {
            out.emplace_back(from, n);
            from = n + 1;
        }
    }
    // The last definition has no comma after it. An empty list yields an empty range here, which
    // the caller must skip.
    out.emplace_back(from, close);
    return out;
}

// Tells where a column's type ends and its constraints begin, since the type itself may be several
// words or absent.
bool startsConstraint(const SqlToken& t) {
    for (const char* w : {"CONSTRAINT", "PRIMARY", "NOT", "NULL", "UNIQUE", "CHECK", "DEFAULT", "COLLATE", "REFERENCES",
                          "GENERATED", "AS", "FOREIGN"})
        if (t.isWord(w)) return true;
    return false;
}

// An ON CONFLICT clause at `n`: named as not kept and skipped.
bool skipConflict(const Tokens& t, std::size_t& n, std::size_t end, const std::string& where,
                  std::vector<std::string>& notKept) {
    // Moves the caller's position past the three tokens only on a match; otherwise n stays where
    // it was, so callers may ignore the result.
    if (n + 2 < end && t[n].isWord("ON") && t[n + 1].isWord("CONFLICT")) {
        notKept.push_back(where + "ON CONFLICT " + std::string(t[n + 2].text));
        n += 3;
        return true;
    }
    return false;
}

// The end of a parenthesised group at `n`, or of the one token there.
std::size_t afterTerm(const Tokens& t, std::size_t n) {
    if (t[n].isPunctuation('(')) {
        const std::optional<std::size_t> close = model::closingParenthesis(t, n);
        // An unclosed group runs to the end of all tokens, possibly beyond the caller's own range,
        // so callers compare with < end rather than for equality.
        return close ? *close + 1 : t.size();
    }
    // A signed number: "-1".
    if ((t[n].isPunctuation('-') || t[n].isPunctuation('+')) && n + 1 < t.size()) return n + 2;
    return n + 1;
}

// A foreign key's clause after REFERENCES: the pragma gives it; only what it lacks is named.
std::size_t skipReferences(const Tokens& t, std::size_t n, std::size_t end, const std::string& where,
                           std::vector<std::string>& notKept) {
    n += 2;  // REFERENCES table
    if (n < end && t[n].isPunctuation('(')) n = afterTerm(t, n);
    while (n < end && !startsConstraint(t[n])) {
        if (t[n].isWord("DEFERRABLE") && !(n > 0 && t[n - 1].isWord("NOT")))
            notKept.push_back(where + "DEFERRABLE (SQLite does not tell it through its catalogue)");
        ++n;
    }
    return n;
}

void readColumn(std::string_view sql, const Tokens& t, std::size_t begin, std::size_t end, SqliteTableStatement& out) {
    const std::string name = model::nameOf(t[begin]);
    // Indexing the map creates the entry, so a column without any extras is still present, with
    // default values.
    SqliteColumnExtras& extras = out.columns[lower(name)];
    const std::string where = "column " + name + ": ";
    // A length such as (10,2) is passed as one term. In "id INTEGER PRIMARY KEY AUTOINCREMENT" the
    // type ends at token 2, PRIMARY KEY moves to 4, and the flag is set there.
    std::size_t n = begin + 1;
    while (n < end && !startsConstraint(t[n])) n = afterTerm(t, n);  // the type
    std::string constraintName;
    // Every branch moves n forward or sets it to end, which is what ends the loop; a new branch
    // must do the same.
    while (n < end) {
        const SqlToken& k = t[n];
        if (k.isWord("CONSTRAINT") && n + 1 < end) {
            constraintName = model::nameOf(t[n + 1]);
            n += 2;
            // Skips the clearing at the bottom of the loop, so the name survives until the
            // constraint that follows it.
            continue;
        }
        if (k.isWord("PRIMARY") && n + 1 < end && t[n + 1].isWord("KEY")) {
            n += 2;
            if (n < end && (t[n].isWord("ASC") || t[n].isWord("DESC"))) ++n;
            skipConflict(t, n, end, where, out.notKept);
            if (n < end && t[n].isWord("AUTOINCREMENT")) {
                extras.autoincrement = true;
                ++n;
            }
        } else if (k.isWord("NOT") && n + 1 < end && t[n + 1].isWord("NULL")) {
            n += 2;
            skipConflict(t, n, end, where, out.notKept);
        } else if (k.isWord("NULL")) {
            ++n;
        } else if (k.isWord("UNIQUE")) {
            // Only a named constraint gets an entry; the key is built from this single column, as
            // a column constraint covers no other.
            if (!constraintName.empty()) out.constraintNames[constraintKey('u', {name})] = constraintName;
            ++n;
            skipConflict(t, n, end, where, out.notKept);
        } else if (k.isWord("CHECK") && n + 1 < end && t[n + 1].isPunctuation('(')) {
            const std::size_t after = afterTerm(t, n + 1);
            // The range leaves out both parentheses: for "CHECK (qty > 0)" with CHECK at n, after
            // is n + 6, and tokens n + 2 up to but not including n + 5 give "qty > 0".
            extras.checks.push_back({constraintName, model::tokenText(sql, t, n + 2, after - 1)});
            n = after;
        } else if (k.isWord("DEFAULT") && n + 1 < end) {
            // The default is passed over without a note. A parenthesised expression or a signed
            // number counts as one term, so its tokens are not taken for constraints.
            n = afterTerm(t, n + 1);
        } else if (k.isWord("COLLATE") && n + 1 < end) {
            extras.collation = model::nameOf(t[n + 1]);
            n += 2;
        } else if (k.isWord("REFERENCES") && n + 1 < end) {
            if (!constraintName.empty()) out.constraintNames[constraintKey('f', {name})] = constraintName;
            n = skipReferences(t, n, end, where, out.notKept);
        } else if (k.isWord("GENERATED") || k.isWord("AS")) {
            // The rest of the column goes into the note as one piece, so constraints written after
            // this point appear there only.
            out.notKept.push_back(where + "a generated column (" + model::tokenText(sql, t, n, end) + ")");
            n = end;
        } else {
            out.notKept.push_back(where + "\"" + model::tokenText(sql, t, n, end) + "\", which is not read");
            n = end;
        }
        // A name belongs to one constraint: in "CONSTRAINT a UNIQUE CHECK (x > 0)" UNIQUE takes
        // the name a, and the check is stored with an empty one.
        constraintName.clear();
    }
}

void readTableConstraint(std::string_view sql, const Tokens& t, std::size_t begin, std::size_t end, SqliteTableStatement& out) {
    std::size_t n = begin;
    std::string name;
    if (t[n].isWord("CONSTRAINT") && n + 1 < end) {
        name = model::nameOf(t[n + 1]);
        n += 2;
    }
    // A definition that ends right after the constraint's name has nothing to read, and the tests
    // below need a token at n.
    if (n >= end) return;
    if (t[n].isWord("CHECK") && n + 1 < end && t[n + 1].isPunctuation('(')) {
        const std::size_t after = afterTerm(t, n + 1);
        out.checks.push_back({name, model::tokenText(sql, t, n + 2, after - 1)});
        return;
    }
    // PRIMARY KEY, UNIQUE and FOREIGN KEY come from the pragmas; their names and conflict
    // clauses do not.
    if (!name.empty() && t[n].isWord("UNIQUE") && n + 1 < end && t[n + 1].isPunctuation('('))
        out.constraintNames[constraintKey('u', namesIn(t, n + 1, end))] = name;
    if (!name.empty() && t[n].isWord("FOREIGN") && n + 2 < end && t[n + 2].isPunctuation('('))
        out.constraintNames[constraintKey('f', namesIn(t, n + 2, end))] = name;
    // Looks through the whole constraint, since these clauses follow the column lists. NOT
    // DEFERRABLE gets no note because it is what SQLite does by default.
    for (std::size_t k = n; k < end; ++k) {
        if (t[k].isWord("ON") && k + 1 < end && t[k + 1].isWord("CONFLICT"))
            out.notKept.push_back("table constraint \"" + model::tokenText(sql, t, begin, end) + "\": ON CONFLICT");
        if (t[k].isWord("DEFERRABLE") && !(k > 0 && t[k - 1].isWord("NOT")))
            out.notKept.push_back("table constraint \"" + model::tokenText(sql, t, begin, end) +
                                  "\": DEFERRABLE (SQLite does not tell it through its catalogue)");
    }
}

// The first parenthesis at or after token `from` and the token that closes it.
std::optional<std::pair<std::size_t, std::size_t>> firstParenthesis(const Tokens& t, std::size_t from) {
    while (from < t.size() && !t[from].isPunctuation('(')) ++from;
    // A missing and an unclosed parenthesis give the same empty result, which both readers treat
    // as a statement they cannot read.
    if (from >= t.size()) return std::nullopt;
    const std::optional<std::size_t> close = model::closingParenthesis(t, from);
    if (!close) return std::nullopt;
    return std::pair{from, *close};
}

bool isTableConstraint(const Tokens& t, std::size_t n) {
    for (const char* w : {"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN"})
        if (t[n].isWord(w)) return true;
    return false;
}

}  // namespace

std::string constraintKey(char kind, const std::vector<std::string>& columns) {
    // The separator keeps column boundaries apart: without it, columns "ab", "c" and "a", "bc"
    // would share a key. Lower case makes the spelling of a name irrelevant, but the order of the
    // columns still counts, so a lookup must list them as the constraint does.
    std::string key(1, kind);
    for (const std::string& c : columns) key += '\1' + lower(c);
    return key;
}

SqliteTableStatement readTableStatement(std::string_view sql) {
    SqliteTableStatement out;
    const Tokens t = model::sqlTokens(sql);
    const auto group = firstParenthesis(t, 0);
    if (!group) {
        // Quotes at most the first 60 characters, and returns with no columns or checks filled in.
        out.notKept.push_back("its CREATE statement, which is not read (\"" + std::string(trim(sql.substr(0, 60))) + "...\")");
        return out;
    }
    const auto [open, closing] = *group;
    for (const auto& [begin, end] : definitions(t, open, closing)) {
        if (begin >= end) continue;
        // Tested before isName, because a keyword such as UNIQUE is a word token too and would
        // otherwise be read as a column's name.
        if (isTableConstraint(t, begin)) readTableConstraint(sql, t, begin, end, out);
        else if (isName(t[begin])) readColumn(sql, t, begin, end, out);
    }
    // Table options stand after the closing parenthesis, so the search starts there and does not
    // meet words within the definitions.
    for (std::size_t n = closing + 1; n < t.size(); ++n) {
        if (t[n].isWord("WITHOUT")) out.notKept.push_back("WITHOUT ROWID");
        if (t[n].isWord("STRICT")) out.notKept.push_back("STRICT");
    }
    return out;
}

SqliteIndexStatement readIndexStatement(std::string_view sql) {
    SqliteIndexStatement out;
    const Tokens t = model::sqlTokens(sql);
    // The list of parts is the first parenthesis after ON. Without an ON the search starts past
    // the last token, finds nothing, and the result keeps read as false.
    std::size_t on = 0;
    while (on < t.size() && !t[on].isWord("ON")) ++on;
    const auto group = firstParenthesis(t, on);
    if (!group) return out;
    const auto [open, closing] = *group;
    std::size_t from = open + 1;
    int depth = 0;
    // The closing parenthesis is included so that it ends the last part the way a comma ends the
    // others. In "(lower(name), qty COLLATE NOCASE DESC)" the comma at token 5 gives "lower(name)"
    // and the parenthesis at 10 gives the second part.
    for (std::size_t n = open + 1; n <= closing; ++n) {
        if (n < closing) {
            if (t[n].isPunctuation('(')) ++depth;
            if (t[n].isPunctuation(')')) --depth;
            if (depth != 0 || !t[n].isPunctuation(',')) continue;
        }
        std::size_t last = n;  // the part without its direction and collation
        // The direction is removed first because it is written after the collation: for "qty
        // COLLATE NOCASE DESC" last goes from 10 to 9, then to 7, leaving "qty". The comparisons
        // with from keep both steps inside the current part.
        if (last > from && (t[last - 1].isWord("ASC") || t[last - 1].isWord("DESC"))) --last;
        if (last > from + 1 && t[last - 2].isWord("COLLATE")) last -= 2;
        out.parts.push_back(model::tokenText(sql, t, from, last));
        from = n + 1;
    }
    if (closing + 1 < t.size() && t[closing + 1].isWord("WHERE"))
        out.predicate = model::tokenText(sql, t, closing + 2, t.size());
    // Set only after the parts and predicate are filled, so a false value goes with empty ones.
    out.read = true;
    return out;
}

}  // namespace zeb::commands
