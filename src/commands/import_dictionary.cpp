/*
 * Turns a table of a database schema into a dictionary structure, with an element for each column
 * and a key for each index it can record. A table or column name that does not fit its field
 * refuses the whole table, while an index that cannot be recorded is dropped with a note and the
 * others go on. The result carries either a structure or a refusal, and notes gathered before a
 * refusal stay in it.
 */
#include "commands/import_dictionary.h"

#include "commands/ddl_key_columns.h"
#include "model/records.h"
#include "runtime/core/cp437.h"

namespace zeb::commands {
namespace {

// Why `text` cannot go into a field of `size` characters, or "" when it fits.
std::string misfit(const std::string& text, std::size_t size) {
    const std::string bytes = cp437::fromUtf8(text);
    // The round trip finds characters the conversion could not keep: only text that comes back
    // unchanged may be stored.
    if (cp437::toUtf8(bytes) != text) return "it holds characters that code page 437 lacks";
    // The length is counted after the conversion, since a character such as "ü" takes two bytes in
    // UTF-8 but one in code page 437.
    if (bytes.size() > size)
        return "it is " + std::to_string(bytes.size()) + " characters long and the field holds " + std::to_string(size);
    return "";
}

constexpr std::size_t kStructureSize = sizeof(StructureRecord{}.STRUCTURE);
constexpr std::size_t kElementSize = sizeof(ElementsRecord{}.ELEMENT);
constexpr std::size_t kKeyNameSize = sizeof(KeysIndxRecord{}.KEY_INDEX_NAME);
constexpr std::size_t kKeyElementSize = sizeof(KeysIndxRecord{}.ELEMENT);

}  // namespace

ImportedTable importTable(const SchemaTable& table) {
    ImportedTable out;
    const auto refuse = [&](std::string why) {
        out.structure.reset();
        out.refusal = std::move(why);
        return out;
    };
    if (const std::string why = misfit(table.name, kStructureSize); !why.empty()) return refuse("the table name: " + why);

    DictionaryStructure s;
    s.name = table.name;
    s.category = "Table";
    s.status = true;
    double position = 0;
    for (const SchemaColumn& c : table.columns) {
        if (const std::string why = misfit(c.name, kElementSize); !why.empty())
            return refuse("column \"" + c.name + "\": " + why);
        DictionaryElement e;
        e.name = c.name;
        e.fieldUsed = true;
        // Counting up before the assignment numbers the columns 1, 2, 3 in table order.
        e.column = ++position;
        std::optional<ElementType> type = elementTypeOf(c.type);
        if (!type) {
            // The result is dereferenced below without another check, so Text must have an element
            // type.
            type = elementTypeOf(ColumnType{ColumnKind::Text});
            const std::string declared = c.type.other.empty()
                                             ? "has no declared type"
                                             : "has the type " + c.type.other + ", which the dictionary has no type for";
            out.notes.push_back(table.name + ": column \"" + c.name + "\" " + declared + "; recorded as Alphanumeric");
        }
        e.dataType = type->dataType;
        e.format = type->format;
        e.length = type->length;
        s.elements.push_back(std::move(e));
    }
    for (const SchemaIndex& i : table.indexes) {
        const std::string what = table.name + ": index \"" + i.name + "\" left out: ";
        if (const std::string why = misfit(i.name, kKeyNameSize); !why.empty()) {
            out.notes.push_back(what + "its name: " + why);
            continue;
        }
        std::string why;
        const std::optional<KeyColumnsText> columns = keyColumnsText(i.columns, why);
        if (!columns) {
            out.notes.push_back(what + why);
            continue;
        }
        // Column names that each fit can still make a joined list longer than the one field that
        // holds it.
        if (why = misfit(columns->element, kKeyElementSize); !why.empty()) {
            out.notes.push_back(what + "its column list \"" + columns->element + "\": " + why);
            continue;
        }
        s.keys.push_back({i.name, "", columns->element, columns->ascDesc, keyTypeText(i.kind), ""});
    }
    out.structure = std::move(s);
    return out;
}

}  // namespace zeb::commands
