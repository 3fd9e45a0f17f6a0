#pragma once
// SQL text cut into tokens, enough to find where a clause, an expression or a list ends without
// understanding the expressions themselves: words, quoted names ("x", `x`, [x]), string literals
// ('it''s'), numbers, and single punctuation characters. Every token keeps where it stands in the
// text, so a caller takes an expression out exactly as it was written.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeb::model {

struct SqlToken {
    enum class Kind { Word, QuotedName, String, Number, Punctuation };
    Kind kind;
    std::size_t begin;  // in the text
    std::size_t end;
    std::string_view text;  // the token as written
    // A word in capitals compared with `keyword` (upper case): the documented forms recognise
    // their keywords only when written in capitals, so a person's own sentence ("Default is 0")
    // is never taken for a clause.
    bool is(std::string_view keyword) const { return kind == Kind::Word && text == keyword; }
    // The same without regard to case, for SQL read from a database.
    bool isWord(std::string_view keyword) const;
    bool isPunctuation(char c) const { return kind == Kind::Punctuation && text.size() == 1 && text[0] == c; }
};

// The tokens of `text`; a "--" comment ends the text (its start is `*commentAt` when asked for),
// a /* */ comment is skipped. Unterminated quotes run to the end of the text.
std::vector<SqlToken> sqlTokens(std::string_view text, std::size_t* commentAt = nullptr);

// The index of the token that closes the parenthesis opened at `open`; nullopt when it is not
// closed.
std::optional<std::size_t> closingParenthesis(const std::vector<SqlToken>& tokens, std::size_t open);

// The text of tokens [first, last) as written, without surrounding blanks.
std::string tokenText(std::string_view text, const std::vector<SqlToken>& tokens, std::size_t first, std::size_t last);

// A name as written: a quoted name without its quotes (doubled quotes made single), a word as it
// stands.
std::string nameOf(const SqlToken& token);

// A name as the documented forms write it: as it is when it is a plain lower-case SQL name
// (customers_pkey), else in double quotes with a double quote inside doubled ("Order ""Lines"").
std::string writtenName(std::string_view name);

// The pieces of `text` between its top-level commas (outside parentheses and quotes), each without
// surrounding blanks.
std::vector<std::string> splitTopLevel(std::string_view text, char separator = ',');

// Whether `expression` can stand inside a statement without changing what the rest of it says:
// its parentheses balanced, its quotes closed, no ";" outside them and no comment. Every
// expression the documented forms take passes here, so that ddl never writes one that ends a
// statement early or swallows the rest of a line.
bool isSelfContained(std::string_view expression);

// An expression in one spelling, for comparing what the dictionary says with what a database
// gives back: blanks collapsed, words outside quotes in lower case, quotes around plain lower-case
// names dropped, redundant outer parentheses removed.
std::string comparableExpression(std::string_view expression);

// The expression without parentheses that enclose all of it: "((a > 0))" -> "a > 0".
std::string withoutOuterParentheses(std::string_view expression);

}  // namespace zeb::model
