// The documented lines of a key's COMMENTS and a structure's NARRATIVE, a library entry's type
// definition, and made-up names fitted to their field (schema_fields.h).
#include <cstdint>
#include <cstdio>

#include "model/schema_fields.h"
#include "model/sql_tokens.h"
#include "runtime/core/cp437.h"
#include "runtime/text/strings.h"

namespace zeb::model {
namespace {

using Tokens = std::vector<SqlToken>;

// Cuts at each '\n' and drops one '\r' before it: "a\r\nb\n" gives "a", "b" and "". An empty memo
// gives one empty line. The results are views into `memo`, which must outlive them.
std::vector<std::string_view> lines(std::string_view memo) {
    std::vector<std::string_view> out;
    for (;;) {
        const std::size_t end = memo.find('\n');
        std::string_view line = memo.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back(line);
        if (end == std::string_view::npos) return out;
        memo.remove_prefix(end + 1);
    }
}

// The separator goes in only once there is text, so an empty line added to an empty text leaves no
// trace: blank lines at the very start of a personal text are dropped, later ones are kept.
void addLine(std::string& text, const std::string& line) {
    if (!text.empty()) text += '\n';
    text += line;
}

// The names of a parenthesised list at `open`, the index after it in `next`; nullopt when it is
// not a list of names.
std::optional<std::vector<std::string>> nameList(const Tokens& t, std::size_t open, std::size_t& next) {
    if (open >= t.size() || !t[open].isPunctuation('(')) return std::nullopt;
    std::vector<std::string> out;
    std::size_t n = open + 1;
    for (;;) {
        // A name is required after the opening parenthesis and after every comma, so "()" and
        // "(a,)" are both refused.
        if (n >= t.size() || (t[n].kind != SqlToken::Kind::Word && t[n].kind != SqlToken::Kind::QuotedName)) return std::nullopt;
        out.push_back(nameOf(t[n++]));
        if (n < t.size() && t[n].isPunctuation(',')) {
            ++n;
            continue;
        }
        if (n < t.size() && t[n].isPunctuation(')')) {
            // `next` is written only on success; after a refusal the caller's index still has its
            // old value.
            next = n + 1;
            return out;
        }
        return std::nullopt;
    }
}

std::string nameListText(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + writtenName(n);
    return "(" + out + ")";
}

// Reads one referential action at `n` and moves `n` past its one or two words. When nothing
// matches, SET without NULL or DEFAULT included, `n` stays where it was.
std::optional<ReferentialAction> action(const Tokens& t, std::size_t& n) {
    const auto at = [&](std::size_t k, const char* w) { return n + k < t.size() && t[n + k].isWord(w); };
    if (at(0, "NO") && at(1, "ACTION")) return n += 2, ReferentialAction::NoAction;
    if (at(0, "RESTRICT")) return n += 1, ReferentialAction::Restrict;
    if (at(0, "CASCADE")) return n += 1, ReferentialAction::Cascade;
    if (at(0, "SET") && at(1, "NULL")) return n += 2, ReferentialAction::SetNull;
    if (at(0, "SET") && at(1, "DEFAULT")) return n += 2, ReferentialAction::SetDefault;
    return std::nullopt;
}

// "REFERENCES table (columns) ON DELETE ... ON UPDATE ... MATCH FULL DEFERRABLE ..."
std::optional<ForeignKey> references(const Tokens& t) {
    ForeignKey fk;
    // The caller has already matched t[0] as REFERENCES, so only the table name is checked here.
    if (t.size() < 2 || (t[1].kind != SqlToken::Kind::Word && t[1].kind != SqlToken::Kind::QuotedName)) return std::nullopt;
    fk.table = nameOf(t[1]);
    std::size_t n = 2;
    if (n < t.size() && t[n].isPunctuation('(')) {
        // `n` goes in twice, by value as the opening position and by reference as the place for
        // the index after the list.
        std::optional<std::vector<std::string>> columns = nameList(t, n, n);
        if (!columns) return std::nullopt;
        fk.referenced = std::move(*columns);
    }
    // The clauses may come in any order, and a repeated one overrides the earlier. One unknown
    // word refuses the whole line, so no half-read foreign key gets out.
    while (n < t.size()) {
        const auto at = [&](std::size_t k, const char* w) { return n + k < t.size() && t[n + k].isWord(w); };
        if (at(0, "ON") && (at(1, "DELETE") || at(1, "UPDATE"))) {
            const bool del = at(1, "DELETE");
            n += 2;
            const std::optional<ReferentialAction> a = action(t, n);
            if (!a) return std::nullopt;
            (del ? fk.onDelete : fk.onUpdate) = *a;
        } else if (at(0, "MATCH") && (at(1, "FULL") || at(1, "SIMPLE"))) {
            fk.matchFull = at(1, "FULL");
            n += 2;
        } else if (at(0, "NOT") && at(1, "DEFERRABLE")) {
            fk.deferrable = false;
            n += 2;
        } else if (at(0, "DEFERRABLE")) {
            fk.deferrable = true;
            n += 1;
        } else if (at(0, "INITIALLY") && (at(1, "DEFERRED") || at(1, "IMMEDIATE"))) {
            fk.initiallyDeferred = at(1, "DEFERRED");
            n += 2;
        } else {
            return std::nullopt;
        }
    }
    return fk;
}

// Writes the clauses in one fixed order and leaves out NoAction, SIMPLE matching and NOT
// DEFERRABLE, so a line that spelled these out comes back shorter.
std::string referencesText(const ForeignKey& fk) {
    std::string out = "REFERENCES " + writtenName(fk.table);
    if (!fk.referenced.empty()) out += " " + nameListText(fk.referenced);
    if (fk.onDelete != ReferentialAction::NoAction) out += std::string(" ON DELETE ") + actionText(fk.onDelete);
    if (fk.onUpdate != ReferentialAction::NoAction) out += std::string(" ON UPDATE ") + actionText(fk.onUpdate);
    if (fk.matchFull) out += " MATCH FULL";
    if (fk.deferrable) out += fk.initiallyDeferred ? " DEFERRABLE INITIALLY DEFERRED" : " DEFERRABLE";
    return out;
}

// "CHECK (expr)" or "CONSTRAINT name CHECK (expr)", the whole of `t`.
std::optional<Check> checkOf(std::string_view text, const Tokens& t) {
    Check c;
    std::size_t n = 0;
    if (t.size() > 1 && t[0].is("CONSTRAINT")) {
        c.name = nameOf(t[1]);
        n = 2;
    }
    // `n` is the index of CHECK. In "CONSTRAINT c CHECK (x > 0)" it is 2, the parenthesis is token
    // 3 and the expression starts at token 4; without a name they are 0, 1 and 2.
    if (n + 1 >= t.size() || !t[n].is("CHECK") || !t[n + 1].isPunctuation('(')) return std::nullopt;
    const std::optional<std::size_t> close = closingParenthesis(t, n + 1);
    // The parenthesis that closes the first one must be the last token, so "CHECK (a) OR (b)" is
    // refused rather than cut to "a".
    if (!close || *close != t.size() - 1) return std::nullopt;
    c.expression = tokenText(text, t, n + 2, *close);
    if (!isSelfContained(c.expression)) return std::nullopt;
    return c;
}

std::string checkText(const Check& c) {
    return (c.name.empty() ? "" : "CONSTRAINT " + writtenName(c.name) + " ") + "CHECK (" + c.expression + ")";
}

// Takes off the outer quotes and turns each doubled quote inside into one: 'it''s' becomes it's.
// Text of fewer than two characters gives an empty string.
std::string unquoted(const SqlToken& t) {
    std::string out;
    const std::string_view inside = t.text.size() >= 2 ? t.text.substr(1, t.text.size() - 2) : std::string_view();
    for (std::size_t i = 0; i < inside.size(); ++i) {
        out += inside[i];
        // The first quote of the pair has been copied; this skips the second.
        if (inside[i] == '\'' && i + 1 < inside.size() && inside[i + 1] == '\'') ++i;
    }
    return out;
}

// The reverse of unquoted: it's becomes 'it''s'.
std::string quotedString(const std::string& value) {
    std::string out = "'";
    for (const char c : value) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

}  // namespace

// Sorts the memo line by line on its first token: a line that starts with one of five keywords is
// read as a clause, any other is personal text. Of two readable lines with the same keyword, the
// later one wins.
KeyComments parseKeyComments(std::string_view memo) {
    KeyComments out;
    for (const std::string_view line : lines(memo)) {
        const Tokens t = sqlTokens(line);
        if (t.empty() || !(t[0].is("REFERENCES") || t[0].is("WHERE") || t[0].is("INCLUDE") || t[0].is("KEY") ||
                          t[0].is("NAME"))) {
            addLine(out.personal, std::string(line));
            continue;
        }
        bool read = true;
        if (t[0].is("REFERENCES")) {
            out.references = references(t);
            read = out.references.has_value();
        } else if (t[0].is("WHERE")) {
            out.predicate = tokenText(line, t, 1, t.size());
            read = !out.predicate.empty() && isSelfContained(out.predicate);
            if (!read) out.predicate.clear();
        } else if (t[0].is("INCLUDE")) {
            std::size_t next = 0;
            const std::optional<std::vector<std::string>> names = nameList(t, 1, next);
            // Nothing may follow the list: "INCLUDE (a, b) c" is not understood.
            read = names && next == t.size();
            if (read) out.include = *names;
        } else if (t[0].is("NAME")) {
            read = t.size() == 2 && (t[1].kind == SqlToken::Kind::QuotedName || t[1].kind == SqlToken::Kind::Word);
            if (read) out.name = nameOf(t[1]);
        } else {
            // Only KEY is left here, as the test at the top of the loop let through just the five
            // keywords; a keyword added there needs its own branch.
            out.parts = tokenText(line, t, 1, t.size());
            read = !out.parts.empty() && isSelfContained(out.parts);
            if (!read) out.parts.clear();
        }
        // A failed line goes to both lists: notUnderstood lets a caller report it, and personal
        // keeps its wording so that keyCommentsText writes it back.
        if (!read) {
            out.notUnderstood.push_back(std::string(trim(line)));
            addLine(out.personal, std::string(line));
        }
    }
    return out;
}

// Writes the clauses in this fixed order and the personal text after them, so clauses that stood
// between personal lines move to the top. notUnderstood is not written, because its lines are
// already in personal.
std::string keyCommentsText(const KeyComments& comments) {
    std::string out;
    if (!comments.name.empty()) addLine(out, "NAME " + writtenName(comments.name));
    if (comments.references) addLine(out, referencesText(*comments.references));
    if (!comments.parts.empty()) addLine(out, "KEY " + comments.parts);
    if (!comments.include.empty()) addLine(out, "INCLUDE " + nameListText(comments.include));
    if (!comments.predicate.empty()) addLine(out, "WHERE " + comments.predicate);
    if (!comments.personal.empty()) addLine(out, comments.personal);
    return out;
}

// Works like parseKeyComments, but collects every check instead of keeping the last. A check must
// fit on one line, and prose such as "CHECK the totals" fails in checkOf, so it is reported and
// still kept as personal text.
TableNarrative parseNarrative(std::string_view memo) {
    TableNarrative out;
    for (const std::string_view line : lines(memo)) {
        const Tokens t = sqlTokens(line);
        if (t.empty() || !(t[0].is("CHECK") || t[0].is("CONSTRAINT"))) {
            addLine(out.personal, std::string(line));
            continue;
        }
        if (std::optional<Check> c = checkOf(line, t)) {
            out.checks.push_back(std::move(*c));
        } else {
            out.notUnderstood.push_back(std::string(trim(line)));
            addLine(out.personal, std::string(line));
        }
    }
    return out;
}

std::string narrativeText(const TableNarrative& narrative) {
    std::string out;
    for (const Check& c : narrative.checks) addLine(out, checkText(c));
    if (!narrative.personal.empty()) addLine(out, narrative.personal);
    return out;
}

// Accepts "TYPE name AS ENUM (...)" or "TYPE name AS DOMAIN base clauses"; any other form gives
// nullopt.
std::optional<UserType> parseLibraryType(std::string_view text) {
    const Tokens t = sqlTokens(text);
    if (t.size() < 4 || !t[0].is("TYPE") || !t[2].is("AS")) return std::nullopt;
    UserType type;
    type.name = nameOf(t[1]);
    if (t[3].is("ENUM")) {
        type.kind = UserType::Kind::Enum;
        if (t.size() < 6 || !t[4].isPunctuation('(') || !t.back().isPunctuation(')')) return std::nullopt;
        // Labels sit at the odd indexes from 5, each followed by its separator. With ('a', 'b')
        // there are 9 tokens: token 6 must be a comma and token 8, the last, the closing
        // parenthesis. An empty list skips the loop and gives no labels.
        for (std::size_t n = 5; n + 1 < t.size(); n += 2) {
            if (t[n].kind != SqlToken::Kind::String) return std::nullopt;
            type.labels.push_back(unquoted(t[n]));
            if (!t[n + 1].isPunctuation(n + 2 == t.size() ? ')' : ',')) return std::nullopt;
        }
        return type;
    }
    if (!t[3].is("DOMAIN") || t.size() < 5) return std::nullopt;
    type.kind = UserType::Kind::Domain;
    // Borrows the column rules parser by putting TYPE before everything from the base type on:
    // "TYPE m AS DOMAIN numeric(10,2) NOT NULL" is parsed as "TYPE numeric(10,2) NOT NULL".
    const ColumnRules rules = parseColumnRules("TYPE " + std::string(text.substr(t[4].begin)));
    // Column rules can say more than a domain holds, so a type definition or a generated value is
    // refused, as is a missing base type.
    if (!rules.understood || rules.type.empty() || !rules.typeDefinition.empty() || rules.generated != Generated::None)
        return std::nullopt;
    type.base = parseSqlType(rules.type);
    type.notNull = rules.notNull;
    type.defaultValue = rules.defaultValue;
    type.checks = rules.checks;
    return type;
}

std::string libraryTypeText(const UserType& type) {
    std::string out = "TYPE " + writtenName(type.name) + " AS ";
    if (type.kind == UserType::Kind::Enum) {
        std::string labels;
        for (const std::string& l : type.labels) labels += (labels.empty() ? "" : ", ") + quotedString(l);
        return out + "ENUM (" + labels + ")";
    }
    // The type in `rules` is left unset, since the base type is written separately below in its
    // PostgreSQL spelling.
    ColumnRules rules;
    rules.notNull = type.notNull;
    rules.defaultValue = type.defaultValue;
    rules.checks = type.checks;
    const std::string clauses = columnRulesText(rules);
    return out + "DOMAIN " + sqlTypeText(type.base, SqlDialect::Postgresql) + (clauses.empty() ? "" : " " + clauses);
}

// Returns a name that fits unchanged; a longer one becomes its beginning plus a hash of the whole
// name, so the same name gives the same result each time. `size` must be at least 9, as the suffix
// is never shortened.
std::string fittedName(const std::string& name, std::size_t size) {
    if (cp437::fromUtf8(name).size() <= size) return name;
    std::uint32_t hash = 2166136261u;  // FNV-1a
    // Runs over all bytes of the name, so long names that share a beginning normally still get
    // different suffixes.
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    char suffix[10];
    std::snprintf(suffix, sizeof suffix, "_%08x", hash);
    // The beginning, cut between characters, leaving room for the suffix.
    std::string prefix;
    std::size_t at = 0;
    while (at < name.size()) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so `next` moves past them and a
        // character is taken whole or not at all.
        std::size_t next = at + 1;
        while (next < name.size() && (static_cast<unsigned char>(name[next]) & 0xC0) == 0x80) ++next;
        const std::string candidate = prefix + name.substr(at, next - at);
        // The 9 is the suffix: an underscore and eight hex digits. For a size of 20 and a
        // 30-letter ASCII name, the prefix stops at 11 letters.
        if (cp437::fromUtf8(candidate).size() + 9 > size) break;
        prefix = candidate;
        at = next;
    }
    return prefix + suffix;
}

}  // namespace zeb::model
