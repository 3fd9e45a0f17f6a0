#pragma once
// The documented form in which the dictionary's existing fields hold what a database schema says
// beyond names and types. A person reads it in the screens and reports and can type it; import
// writes it, and ddl, diff, migrate, the exports and the diagrams read it through here (nobody
// else parses these fields). The README's "Schemas in the dictionary" shows it as a table.
//
//   element RULES_TEXT     column clauses, keywords in capitals, SQL as written:
//                              NOT NULL DEFAULT 'new' CHECK (qty > 0) TYPE CHAR(20)
//                          also CONSTRAINT name CHECK (...), COLLATE name, SERIAL,
//                          GENERATED [ALWAYS | BY DEFAULT] AS IDENTITY, AUTOINCREMENT; TYPE
//                          names a library type (TYPE mood) or an SQL type the element's data
//                          type does not say exactly. A "--" starts the person's own words.
//   element COLUMN         the column's position
//   key TYPE_OF_INDEX      Primary key | Unique | Unique constraint | Index | Foreign key,
//                          then USING method for an index that is not a btree ("Index USING gist")
//   key ELEMENT, ASC_DESC  the key's parts in order, by commas: a column, or an expression in
//                          parentheses, each with ASC/DESC of its own and NULLS FIRST/LAST;
//                          ASC_DESC the direction of the parts without a word of their own
//   key COMMENTS (memo)    lines beginning with a keyword in capitals:
//                              REFERENCES customers (id) ON DELETE CASCADE ON UPDATE NO ACTION
//                              WHERE active             (a partial index)
//                              INCLUDE (email, phone)   (covering columns)
//                              KEY part, part, ...      (the parts when ELEMENT cannot hold them)
//                              NAME "A name longer than KEY_INDEX_NAME holds"
//   structure NARRATIVE    lines CHECK (expr) or CONSTRAINT name CHECK (expr): the table's checks
//   library TEXT           TYPE mood AS ENUM ('sad', 'ok', 'happy')
//                          TYPE email AS DOMAIN VARCHAR(80) NOT NULL CHECK (VALUE LIKE '%@%')
//
// Any other text in these fields stays the person's: ddl writes it as an SQL comment, lint says
// it was not understood, and nothing else reads meaning into it. A memo's other lines are its
// person's text as always; in RULES_TEXT the whole text must be clauses (up to a "--"), or none
// of it is.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/schema.h"

namespace zeb::model {

// ---- element RULES_TEXT -------------------------------------------------------------------

struct ColumnRules {
    bool notNull = false;
    std::optional<std::string> defaultValue;
    std::vector<Check> checks;
    std::string type;        // TYPE: an SQL type or a library type's name; "" for none
    std::string typeDefinition;  // what follows "TYPE name AS" (a library entry copied in whole)
    Generated generated = Generated::None;
    std::string collation;
    std::string personal;    // the person's own words: after "--", or the whole text when it is not clauses
    bool understood = true;  // false: the text (before any "--") is not in the documented form
};

ColumnRules parseColumnRules(std::string_view rules);
// The rules text for `rules` (its `understood` is ignored; `personal` follows a "--").
std::string columnRulesText(const ColumnRules& rules);

// ---- key TYPE_OF_INDEX ----------------------------------------------------------------------

enum class KeyRole { Primary, Unique, Plain, Foreign };

struct KeyType {
    KeyRole role = KeyRole::Plain;
    bool constraint = false;  // "Unique constraint": a UNIQUE constraint of the table
    std::string method;       // after USING, in lower case; "" for the default
    bool understood = true;   // false: a USING without a plain method name after it
};

// A text beginning with "primary" is the primary key, one holding "foreign" a foreign key, one
// holding "unique" a unique index ("constraint" beside it: a unique constraint), anything else
// (blank included) a plain index; compared without case.
KeyType parseKeyType(std::string_view typeOfIndex);
std::string keyTypeText(const KeyType& type);  // "Primary key", "Unique constraint", "Index USING gist"

// The kind of index a TYPE_OF_INDEX stands for (a foreign key counts as a plain index).
IndexKind keyKindOf(std::string_view typeOfIndex);

// ---- key ELEMENT and ASC_DESC ---------------------------------------------------------------

std::vector<IndexColumn> keyColumnsOf(std::string_view element, std::string_view ascDesc);

struct KeyColumnsText {
    std::string element;  // for ELEMENT
    std::string ascDesc;  // for ASC_DESC: "Ascending" or "Descending"
};

// The texts that read back as `columns`; nullopt with the reason in `why` when a column name
// cannot be listed (it holds a comma, ends in an ASC, DESC or NULLS word, begins with a
// parenthesis, has surrounding blanks or is blank). The element text may be longer than the
// field; the caller decides where it goes.
std::optional<KeyColumnsText> keyColumnsText(const std::vector<IndexColumn>& columns, std::string& why);

// ---- key COMMENTS --------------------------------------------------------------------------

struct KeyComments {
    std::optional<ForeignKey> references;  // columns and name empty: they are the key's
    std::string predicate;                 // WHERE
    std::vector<std::string> include;      // INCLUDE
    std::string parts;                     // KEY: the parts as ELEMENT would hold them
    std::string name;                      // NAME: the key's name in the database, when longer than its field
    std::string personal;                  // the other lines, as written
    std::vector<std::string> notUnderstood;  // documented lines that do not read (for lint)
};

KeyComments parseKeyComments(std::string_view memo);
std::string keyCommentsText(const KeyComments& comments);

// ---- structure NARRATIVE -------------------------------------------------------------------

struct TableNarrative {
    std::vector<Check> checks;
    std::string personal;
    std::vector<std::string> notUnderstood;
};

TableNarrative parseNarrative(std::string_view memo);
std::string narrativeText(const TableNarrative& narrative);

// ---- library TEXT --------------------------------------------------------------------------

// A library entry that defines a type (nullopt when its text is not such a definition). The
// base of an enum is text.
std::optional<UserType> parseLibraryType(std::string_view text);
std::string libraryTypeText(const UserType& type);

// ---- names ---------------------------------------------------------------------------------

// A name the program makes up (a constraint SQLite leaves unnamed) fitted into `size`
// characters of code page 437: as it is when it fits, else its beginning and eight hexadecimal
// digits of a hash of the whole name, so the same name always gives the same shortened one and
// two long names give different ones.
std::string fittedName(const std::string& name, std::size_t size);

}  // namespace zeb::model
