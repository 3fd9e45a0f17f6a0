// A key's TYPE_OF_INDEX, ELEMENT and ASC_DESC (schema_fields.h). A key record is one key of its
// structure (its name is unique there), so a key on several columns lists them all in ELEMENT:
//     ELEMENT "last_name, first_name DESC"   ASC_DESC "Ascending"
// a part without a direction of its own takes ASC_DESC ("Descending" makes it descending, anything
// else ascending); a one-column key is just the element's name.
#include "model/schema_fields.h"
#include "model/sql_tokens.h"
#include "runtime/text/strings.h"

namespace zeb::model {
namespace {

constexpr std::string_view kAscending = "Ascending";
constexpr std::string_view kDescending = "Descending";

// Takes a trailing word (" desc", " nulls last", ...) off `part` when it ends with it, compared
// without case; a word must follow a blank or a closing parenthesis.
bool takeSuffix(std::string_view& part, std::string_view word) {
    if (part.size() <= word.size()) return false;
    const std::string_view tail = part.substr(part.size() - word.size());
    if (lower(tail) != word) return false;
    const char before = part[part.size() - word.size() - 1];
    if (before != ' ' && before != ')') return false;
    part = trim(part.substr(0, part.size() - word.size()));
    return !part.empty();
}

struct Decorations {
    std::optional<bool> descending;
    NullsOrder nulls = NullsOrder::Default;
};

// The NULLS and direction words at the end of a part, taken off it.
Decorations takeDecorations(std::string_view& part) {
    Decorations d;
    if (takeSuffix(part, "nulls first")) d.nulls = NullsOrder::First;
    else if (takeSuffix(part, "nulls last")) d.nulls = NullsOrder::Last;
    if (takeSuffix(part, "desc")) d.descending = true;
    else if (takeSuffix(part, "asc")) d.descending = false;
    return d;
}

// The pieces of ELEMENT between commas. A piece that begins with a parenthesis is an expression
// and runs to its closing parenthesis, commas inside it included; names are cut at every comma,
// as they always were.
std::vector<std::string_view> pieces(std::string_view element) {
    std::vector<std::string_view> out;
    std::size_t from = 0;
    while (from <= element.size()) {
        std::size_t start = from;
        while (start < element.size() && element[start] == ' ') ++start;
        std::size_t searchFrom = start;
        if (start < element.size() && element[start] == '(') {
            const std::string_view rest = element.substr(start);
            const std::vector<SqlToken> tokens = sqlTokens(rest);
            if (const std::optional<std::size_t> close = closingParenthesis(tokens, 0)) searchFrom = start + tokens[*close].end;
        }
        const std::size_t comma = element.find(',', searchFrom);
        out.push_back(trim(element.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from)));
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    return out;
}

}  // namespace

KeyType parseKeyType(std::string_view typeOfIndex) {
    KeyType out;
    const std::string t = lower(trim(typeOfIndex));
    if (t.starts_with("primary")) out.role = KeyRole::Primary;
    else if (t.find("foreign") != std::string::npos) out.role = KeyRole::Foreign;
    else if (t.find("unique") != std::string::npos) out.role = KeyRole::Unique;
    out.constraint = out.role == KeyRole::Unique && t.find("constraint") != std::string::npos;
    if (const std::size_t using_ = t.find("using "); using_ != std::string::npos) {
        const std::string_view rest = trim(std::string_view(t).substr(using_ + 6));
        out.method = std::string(rest.substr(0, rest.find(' ')));
        // A method is a plain name; anything else is not understood and is not written into SQL.
        if (out.method.empty() || out.method.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos) {
            out.understood = false;
            out.method.clear();
        }
        if (out.method == "btree") out.method.clear();
    }
    return out;
}

std::string keyTypeText(const KeyType& type) {
    std::string out;
    switch (type.role) {
        case KeyRole::Primary: out = "Primary key"; break;
        case KeyRole::Unique: out = type.constraint ? "Unique constraint" : "Unique"; break;
        case KeyRole::Plain: out = "Index"; break;
        case KeyRole::Foreign: out = "Foreign key"; break;
    }
    if (!type.method.empty()) out += " USING " + type.method;
    return out;
}

IndexKind keyKindOf(std::string_view typeOfIndex) {
    switch (parseKeyType(typeOfIndex).role) {
        case KeyRole::Primary: return IndexKind::Primary;
        case KeyRole::Unique: return IndexKind::Unique;
        default: return IndexKind::Plain;
    }
}

std::vector<IndexColumn> keyColumnsOf(std::string_view element, std::string_view ascDesc) {
    const bool descendingByDefault = beginsWithIgnoringCase(trim(ascDesc), "desc");
    std::vector<IndexColumn> out;
    for (std::string_view piece : pieces(element)) {
        if (piece.empty()) continue;
        const Decorations d = takeDecorations(piece);
        IndexColumn c{std::string(piece), d.descending.value_or(descendingByDefault), false, d.nulls};
        if (piece.front() == '(') {
            const std::vector<SqlToken> tokens = sqlTokens(piece);
            const std::optional<std::size_t> close = closingParenthesis(tokens, 0);
            if (close && *close == tokens.size() - 1 && isSelfContained(piece)) {
                c.name = tokenText(piece, tokens, 1, *close);
                c.expression = true;
            }
        }
        out.push_back(std::move(c));
    }
    return out;
}

std::optional<KeyColumnsText> keyColumnsText(const std::vector<IndexColumn>& columns, std::string& why) {
    if (columns.empty()) {
        why = "it has no columns";
        return std::nullopt;
    }
    KeyColumnsText out;
    const bool firstDescending = columns.front().descending;
    out.ascDesc = std::string(firstDescending ? kDescending : kAscending);
    for (const IndexColumn& c : columns) {
        std::string part;
        if (c.expression) {
            part = "(" + c.name + ")";
        } else {
            std::string_view bare = c.name;
            const bool decorated = takeDecorations(bare).descending || bare.size() != c.name.size();
            if (trim(c.name).empty() || trim(c.name).size() != c.name.size() || c.name.find(',') != std::string::npos ||
                c.name.front() == '(' || decorated) {
                why = "its column \"" + c.name +
                      "\" cannot be listed in a key's element (a comma, an ASC, DESC or NULLS word, a parenthesis first, "
                      "or surrounding blanks)";
                return std::nullopt;
            }
            part = c.name;
        }
        if (!out.element.empty()) out.element += ", ";
        out.element += part;
        if (c.descending != firstDescending) out.element += c.descending ? " DESC" : " ASC";
        if (c.nulls == NullsOrder::First) out.element += " NULLS FIRST";
        if (c.nulls == NullsOrder::Last) out.element += " NULLS LAST";
    }
    return out;
}

}  // namespace zeb::model
