// An element's RULES_TEXT as column clauses (schema_fields.h).
#include "model/schema_fields.h"
#include "model/sql_tokens.h"
#include "runtime/text/strings.h"

namespace zeb::model {
namespace {

using Tokens = std::vector<SqlToken>;

// Whether a clause begins at token `n`: where a DEFAULT expression or a TYPE ends.
bool clauseStarts(const Tokens& t, std::size_t n) {
    const SqlToken& k = t[n];
    if (k.isPunctuation(';')) return true;
    // NOT can also belong to an expression, as in NOT IN, so it starts a clause only when NULL
    // follows.
    if (k.is("NOT")) return n + 1 < t.size() && t[n + 1].is("NULL");
    for (const char* keyword : {"DEFAULT", "CHECK", "TYPE", "CONSTRAINT", "COLLATE", "GENERATED", "SERIAL", "AUTOINCREMENT"})
        if (k.is(keyword)) return true;
    return false;
}

// The end of an expression or type that starts at `n` (at least one token, to the next clause
// at depth 0).
std::size_t expressionEnd(const Tokens& t, std::size_t n, bool stopAtAs = false) {
    int depth = 0;
    for (std::size_t at = n; at < t.size(); ++at) {
        // Clause words inside parentheses are passed over. In "(a CHECK b) NOT NULL" the depth is
        // 1 at CHECK and 0 again after the closing parenthesis, so the end is at NOT.
        if (at > n && depth == 0 && (clauseStarts(t, at) || (stopAtAs && t[at].is("AS")))) return at;
        if (t[at].isPunctuation('(')) ++depth;
        if (t[at].isPunctuation(')')) --depth;
    }
    return t.size();
}

bool words(const Tokens& t, std::size_t n, std::initializer_list<const char*> expected) {
    for (const char* w : expected) {
        // Running out of tokens counts as no match, so callers need no bounds test of their own.
        if (n >= t.size() || !t[n].is(w)) return false;
        ++n;
    }
    return true;
}

// Reads the clauses of `text`; false when a token is not part of one.
bool readClauses(std::string_view text, const Tokens& t, ColumnRules& out) {
    // Holds the name from a CONSTRAINT until its CHECK takes it, and is cleared then so that a
    // later unnamed CHECK does not inherit it.
    std::string pendingName;
    // Each branch moves n forward or returns, which is what ends the loop. A keyword that lacks
    // its operand, such as DEFAULT as the last token, fails its branch's condition and reaches the
    // final return false.
    for (std::size_t n = 0; n < t.size();) {
        if (t[n].isPunctuation(';')) {
            ++n;
        } else if (t[n].is("CONSTRAINT") && n + 1 < t.size()) {
            pendingName = nameOf(t[n + 1]);
            n += 2;
            // Only a CHECK may carry a name; any other constraint makes the whole text count as
            // not understood.
            if (n >= t.size() || !t[n].is("CHECK")) return false;
        } else if (words(t, n, {"NOT", "NULL"})) {
            out.notNull = true;
            n += 2;
        } else if (t[n].is("NULL")) {
            // A plain NULL is accepted but leaves no trace in the rules, since a column allows
            // nulls unless notNull is set.
            ++n;
        } else if (t[n].is("DEFAULT") && n + 1 < t.size()) {
            const std::size_t end = expressionEnd(t, n + 1);
            // Outer parentheses are dropped here and put back by defaultClause where they are
            // needed, so "DEFAULT (5)" is kept as 5.
            out.defaultValue = withoutOuterParentheses(tokenText(text, t, n + 1, end));
            if (!isSelfContained(*out.defaultValue)) return false;
            n = end;
        } else if (t[n].is("CHECK") && n + 1 < t.size() && t[n + 1].isPunctuation('(')) {
            const std::optional<std::size_t> close = closingParenthesis(t, n + 1);
            if (!close) return false;
            // The range from n + 2 to the closing token leaves out both parentheses;
            // columnRulesText writes them again.
            out.checks.push_back({pendingName, tokenText(text, t, n + 2, *close)});
            if (!isSelfContained(out.checks.back().expression)) return false;
            pendingName.clear();
            n = *close + 1;
        } else if (t[n].is("TYPE") && n + 1 < t.size()) {
            // The type also ends at AS, because a copied definition may follow it. That definition
            // then takes all remaining tokens, so no clause is looked for after it.
            const std::size_t end = expressionEnd(t, n + 1, true);
            out.type = tokenText(text, t, n + 1, end);
            if (!isSelfContained(out.type)) return false;
            n = end;
            if (n < t.size() && t[n].is("AS")) {  // a library definition copied in whole
                out.typeDefinition = tokenText(text, t, n + 1, t.size());
                n = t.size();
            }
        } else if (t[n].is("COLLATE") && n + 1 < t.size()) {
            out.collation = nameOf(t[n + 1]);
            n += 2;
        } else if (words(t, n, {"GENERATED", "ALWAYS", "AS", "IDENTITY"})) {
            out.generated = Generated::AlwaysIdentity;
            n += 4;
        } else if (words(t, n, {"GENERATED", "BY", "DEFAULT", "AS", "IDENTITY"})) {
            out.generated = Generated::Identity;
            n += 5;
        } else if (t[n].is("SERIAL")) {
            out.generated = Generated::Serial;
            ++n;
        } else if (t[n].is("AUTOINCREMENT")) {
            out.generated = Generated::Autoincrement;
            ++n;
        } else {
            return false;
        }
    }
    return true;
}

// A DEFAULT expression as the clauses write it: in parentheses when a word in it would otherwise
// be read as the start of the next clause.
std::string defaultClause(const std::string& expression) {
    const Tokens t = sqlTokens(expression);
    // "x IS NOT NULL" would end before NOT when read back, leaving "x IS" and a NOT NULL rule, so
    // it is written as "(x IS NOT NULL)".
    return expressionEnd(t, 0) < t.size() ? "(" + expression + ")" : expression;
}

}  // namespace

ColumnRules parseColumnRules(std::string_view rules) {
    ColumnRules out;
    std::size_t commentAt = 0;
    const Tokens tokens = sqlTokens(rules, &commentAt);
    // A failed read may have filled part of `out`, so a fresh object is returned with the whole
    // text as personal and no rules taken from it.
    if (!readClauses(rules, tokens, out)) {
        ColumnRules personal;
        personal.personal = std::string(trim(rules));
        personal.understood = false;
        return personal;
    }
    // Skips the two characters that open the comment: "NOT NULL -- ask first" gives notNull and
    // the personal text "ask first".
    if (commentAt < rules.size()) out.personal = std::string(trim(rules.substr(commentAt + 2)));
    return out;
}

std::string columnRulesText(const ColumnRules& rules) {
    std::string out;
    const auto add = [&](const std::string& clause) {
        if (!out.empty()) out += ' ';
        out += clause;
    };
    if (!rules.type.empty()) add("TYPE " + rules.type);
    if (rules.notNull) add("NOT NULL");
    if (rules.defaultValue) add("DEFAULT " + defaultClause(*rules.defaultValue));
    for (const Check& c : rules.checks) {
        // The name goes directly before its CHECK, the only place where readClauses accepts one.
        if (!c.name.empty()) add("CONSTRAINT " + writtenName(c.name));
        add("CHECK (" + c.expression + ")");
    }
    if (!rules.collation.empty()) add("COLLATE " + writtenName(rules.collation));
    switch (rules.generated) {
        case Generated::None: break;
        case Generated::Serial: add("SERIAL"); break;
        case Generated::Identity: add("GENERATED BY DEFAULT AS IDENTITY"); break;
        case Generated::AlwaysIdentity: add("GENERATED ALWAYS AS IDENTITY"); break;
        case Generated::Autoincrement: add("AUTOINCREMENT"); break;
    }
    // Must stay last: a clause written after the comment mark would be read back as part of the
    // comment.
    if (!rules.personal.empty()) add("-- " + rules.personal);
    return out;
}

}  // namespace zeb::model
