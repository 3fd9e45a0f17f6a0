/*
 * Cuts SQL text into tokens in one pass and builds the rest on that list: finding a closing
 * parenthesis, splitting lists, checking an expression and bringing it to a comparable spelling.
 * Quotes and comments are settled while cutting, so the later steps can count parentheses without
 * being misled by one inside a literal. Tokens are views into the text they came from, which must
 * outlive them and stay unchanged.
 */
#include "model/sql_tokens.h"

#include "runtime/text/strings.h"

namespace zeb::model {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Bytes from 0x80 up count as letters, which keeps a UTF-8 name in one word; the cast is needed
// because char may be signed.
bool startsWord(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
bool inWord(char c) { return startsWord(c) || isDigit(c) || c == '$'; }

// The end of a quoted token opened at `at` by `close`'s partner; a doubled `close` stays inside.
std::size_t quotedEnd(std::string_view text, std::size_t at, char close) {
    std::size_t i = at + 1;
    while (i < text.size()) {
        if (text[i] == close) {
            // Two quotes in a row are stepped over together: in 'it''s' the pair at 3 and 4 is
            // skipped and the quote at 6 closes, giving 7. A "]" has no doubled form here, so the
            // first one closes.
            if (close != ']' && i + 1 < text.size() && text[i + 1] == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return text.size();
}

}  // namespace

bool SqlToken::isWord(std::string_view keyword) const { return kind == Kind::Word && upper(text) == keyword; }

std::vector<SqlToken> sqlTokens(std::string_view text, std::size_t* commentAt) {
    std::vector<SqlToken> out;
    // Starting at the text's size lets a caller read "no comment" from a value equal to that size.
    if (commentAt) *commentAt = text.size();
    std::size_t i = 0;
    // Moves `i` past the token as well as storing it, so a branch that calls this must not advance
    // `i` itself.
    const auto push = [&](SqlToken::Kind kind, std::size_t end) {
        out.push_back({kind, i, end, text.substr(i, end - i)});
        i = end;
    };
    while (i < text.size()) {
        const char c = text[i];
        if (isBlank(c)) {
            ++i;
        } else if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
            if (commentAt) *commentAt = i;
            break;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const std::size_t close = text.find("*/", i + 2);
            i = close == std::string_view::npos ? text.size() : close + 2;
        } else if (c == '\'') {
            push(SqlToken::Kind::String, quotedEnd(text, i, '\''));
        } else if (c == '"' || c == '`') {
            push(SqlToken::Kind::QuotedName, quotedEnd(text, i, c));
        } else if (c == '[') {
            push(SqlToken::Kind::QuotedName, quotedEnd(text, i, ']'));
        } else if (isDigit(c) || (c == '.' && i + 1 < text.size() && isDigit(text[i + 1]))) {
            // Letters and dots are taken along, so 1e5 and 0x1F stay whole, while 1e-5 becomes
            // three tokens: 1e, - and 5.
            std::size_t end = i;
            while (end < text.size() && (isDigit(text[end]) || text[end] == '.' || startsWord(text[end]))) ++end;
            push(SqlToken::Kind::Number, end);
        } else if (startsWord(c)) {
            std::size_t end = i;
            while (end < text.size() && inWord(text[end])) ++end;
            push(SqlToken::Kind::Word, end);
        } else {
            push(SqlToken::Kind::Punctuation, i + 1);
        }
    }
    return out;
}

// `open` must be the index of the "(" itself. In "a (b (c))" the one at 1 is closed by token 6,
// where the depth is back to 0.
std::optional<std::size_t> closingParenthesis(const std::vector<SqlToken>& tokens, std::size_t open) {
    int depth = 0;
    for (std::size_t n = open; n < tokens.size(); ++n) {
        if (tokens[n].isPunctuation('(')) ++depth;
        if (tokens[n].isPunctuation(')') && --depth == 0) return n;
    }
    return std::nullopt;
}

// `tokens` must have been cut from this same `text`, since their offsets are applied to it, and
// `last` may be at most the number of tokens.
std::string tokenText(std::string_view text, const std::vector<SqlToken>& tokens, std::size_t first, std::size_t last) {
    if (first >= last || first >= tokens.size()) return "";
    return std::string(trim(text.substr(tokens[first].begin, tokens[last - 1].end - tokens[first].begin)));
}

std::string nameOf(const SqlToken& token) {
    if (token.kind != SqlToken::Kind::QuotedName || token.text.size() < 2) return std::string(token.text);
    const char close = token.text.back();
    std::string out;
    const std::string_view inside = token.text.substr(1, token.text.size() - 2);
    for (std::size_t i = 0; i < inside.size(); ++i) {
        out += inside[i];
        if (inside[i] == close && close != ']' && i + 1 < inside.size() && inside[i + 1] == close) ++i;
    }
    return out;
}

namespace {

// The character list already refuses capitals and bytes from 0x80 up; what the first-letter test
// adds is refusing a leading digit, as in 2nd.
bool isPlainName(std::string_view name) {
    return !name.empty() && startsWord(name[0]) && static_cast<unsigned char>(name[0]) < 0x80 &&
           name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string_view::npos;
}

}  // namespace

std::string writtenName(std::string_view name) {
    if (isPlainName(name)) return std::string(name);
    std::string out = "\"";
    for (const char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::vector<std::string> splitTopLevel(std::string_view text, char separator) {
    const std::vector<SqlToken> tokens = sqlTokens(text);
    std::vector<std::string> out;
    int depth = 0;
    std::size_t from = 0;
    // Runs one step past the last token so that the final piece, which has no separator after it,
    // is stored too. "a, f(b, c)" gives "a" and "f(b, c)", as the inner comma stands at depth 1.
    for (std::size_t n = 0; n <= tokens.size(); ++n) {
        if (n < tokens.size()) {
            if (tokens[n].isPunctuation('(')) ++depth;
            if (tokens[n].isPunctuation(')')) --depth;
            if (depth != 0 || !tokens[n].isPunctuation(separator)) continue;
        }
        out.push_back(tokenText(text, tokens, from, n));
        from = n + 1;
    }
    // Blank text yields a single empty piece and becomes an empty list; "a," keeps its empty
    // second piece.
    if (out.size() == 1 && out.front().empty()) out.clear();
    return out;
}

bool isSelfContained(std::string_view expression) {
    std::size_t commentAt = 0;
    const std::vector<SqlToken> tokens = sqlTokens(expression, &commentAt);
    // The tokenizer reports a "--" but skips a block comment silently, so that one is looked for
    // in the raw text, which also refuses a literal containing its opening mark.
    if (commentAt < expression.size() || expression.find("/*") != std::string_view::npos) return false;
    int depth = 0;
    for (const SqlToken& t : tokens) {
        if (t.kind == SqlToken::Kind::String || t.kind == SqlToken::Kind::QuotedName) {
            const char close = t.text.front() == '[' ? ']' : t.text.front();
            if (t.text.size() < 2 || t.text.back() != close) return false;
        }
        if (t.isPunctuation('(')) ++depth;
        // Going below zero fails at once: ") (" ends at depth 0, yet its first parenthesis would
        // close one opened outside the expression.
        if (t.isPunctuation(')') && --depth < 0) return false;
        if (t.isPunctuation(';')) return false;
    }
    return depth == 0;
}

std::string withoutOuterParentheses(std::string_view expression) {
    std::string out(trim(expression));
    for (;;) {
        // Cut afresh in each round, because the tokens view `out`, which the round replaces.
        const std::vector<SqlToken> tokens = sqlTokens(out);
        if (tokens.size() < 2 || !tokens.front().isPunctuation('(')) return out;
        const std::optional<std::size_t> close = closingParenthesis(tokens, 0);
        // In "(a) + (b)" the first parenthesis closes at token 2 of 0 to 6, so the outer pair is
        // not one pair and stays.
        if (!close || *close != tokens.size() - 1) return out;
        out = tokenText(out, tokens, 1, tokens.size() - 1);
    }
}

// The result is for comparing, not for running: "(Qty  >  0)" becomes "qty>0", and "a IS NULL"
// becomes "a is null".
std::string comparableExpression(std::string_view expression) {
    const std::string bare = withoutOuterParentheses(expression);
    const std::vector<SqlToken> tokens = sqlTokens(bare);
    std::string out;
    for (std::size_t n = 0; n < tokens.size(); ++n) {
        const SqlToken& t = tokens[n];
        std::string piece;
        switch (t.kind) {
            case SqlToken::Kind::Word: piece = lower(t.text); break;
            case SqlToken::Kind::QuotedName: {
                const std::string name = nameOf(t);
                // "qty" in quotes becomes the bare word, but "Qty" keeps its quotes, so it stays
                // different from an unquoted Qty, which is lowered.
                piece = isPlainName(name) ? name : std::string(t.text);
                break;
            }
            default: piece = std::string(t.text);
        }
        // A blank only between two tokens that would run together without one.
        const bool wordy = t.kind != SqlToken::Kind::Punctuation;
        const bool previousWordy = n > 0 && tokens[n - 1].kind != SqlToken::Kind::Punctuation;
        if (n > 0 && wordy && previousWordy) out += ' ';
        out += piece;
    }
    return out;
}

}  // namespace zeb::model
