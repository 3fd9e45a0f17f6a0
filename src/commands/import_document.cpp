/*
 * Reads a dictionary back from a JSON document and sorts its structures into those the record
 * files can hold whole and those refused with a reason. The document is parsed as a whole first,
 * and a failure there ends the reading; after that each structure is judged alone, so one refusal
 * does not stop the others. Names are compared in their stored form, because two that differ in
 * the document can become the same key in the files.
 */
#include "commands/import_document.h"

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "model/field_text.h"
#include "commands/json_dictionary.h"
#include "model/records.h"
#include "runtime/core/cp437.h"
#include "runtime/text/strings.h"

namespace zeb::commands {
namespace {

// The first misfit among `fields` (a name for the message and the text with its field's size),
// or "".
struct FieldText {
    const char* name;
    // Only a reference is kept, so the text must outlive the list; the calls below pass members of
    // a structure that stays in place during the check.
    const std::string& text;
    std::size_t size;
};
std::string firstMisfit(std::initializer_list<FieldText> fields) {
    for (const FieldText& f : fields)
        if (const std::string why = model::misfit(f.text, f.size); !why.empty()) return std::string(f.name) + ": " + why;
    return "";
}

// A name as the files key it: code page 437 without trailing blanks.
std::string keyOf(const std::string& name) { return std::string(clip(cp437::fromUtf8(name))); }

// The first of `items` whose name is blank or meets another's in the files, or null.
template <class Item>
std::string nameClash(const std::vector<Item>& items, const char* what) {
    std::set<std::string> seen;
    for (const Item& item : items) {
        // Comparing stored forms makes "CITY" and "CITY " clash, as the trailing blank is dropped
        // from both. Case still counts, so "City" and "CITY" pass as two names.
        const std::string key = keyOf(item.name);
        if (trim(key).empty()) return std::string(what) + " without a name";
        if (!seen.insert(key).second) return "two " + std::string(what) + "s named \"" + item.name + "\"";
    }
    return "";
}

// Why structure `s` cannot go into the files as it is, or "".
std::string structureMisfit(const model::DictionaryStructure& s) {
    // The clashes come first, and the first problem found is the one returned, so a refusal gives
    // one reason even when several texts do not fit.
    if (std::string clash = nameClash(s.elements, "element"); !clash.empty()) return clash;
    if (std::string clash = nameClash(s.keys, "key"); !clash.empty()) return clash;
    // This empty buffer serves only to measure the fields with sizeof, which keeps the limits in
    // step with the record layout.
    const StructureBuffer str{};
    if (std::string why = firstMisfit({{"name", s.name, sizeof str.STRUCTURE},
                                       {"description", s.description, sizeof str.DESCRIPTION},
                                       {"category", s.category, sizeof str.CATEGORY},
                                       {"narrative", s.narrative, sizeof str.NARRATIVE}});
        !why.empty())
        return why;
    const ElementsBuffer ele{};
    for (const model::DictionaryElement& e : s.elements)
        if (std::string why = firstMisfit({{"name", e.name, sizeof ele.ELEMENT},
                                           {"description", e.description, sizeof ele.DESCRIPTION},
                                           {"data type", e.dataType, sizeof ele.DATATYPE},
                                           {"format", e.format, sizeof ele.FORMAT},
                                           {"use", e.use, sizeof ele.USE},
                                           {"rules", e.rules, sizeof ele.RULES_TEXT},
                                           {"comments", e.comments, sizeof ele.COMMENTS}});
            !why.empty())
            return "element \"" + e.name + "\": " + why;
    const KeysIndxBuffer kin{};
    for (const model::DictionaryKey& k : s.keys)
        if (std::string why = firstMisfit({{"name", k.name, sizeof kin.KEY_INDEX_NAME},
                                           {"description", k.description, sizeof kin.DESCRIPTION},
                                           {"element", k.element, sizeof kin.ELEMENT},
                                           {"order", k.order, sizeof kin.ASC_DESC},
                                           {"type", k.type, sizeof kin.TYPE_OF_INDEX},
                                           {"comments", k.comments, sizeof kin.COMMENTS}});
            !why.empty())
            return "key \"" + k.name + "\": " + why;
    return "";
}

}  // namespace

bool isDictionaryDocument(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    char c;
    // The first byte that is not white space decides. A file that is empty, blank or cannot be
    // opened falls through to false.
    while (in.get(c))
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return c == '{';
    return false;
}

bool readDocumentStructures(const std::filesystem::path& path, DocumentStructures& out, std::string& error) {
    out = {};
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // Inserting a stream buffer that yields no characters sets the fail bit, so an empty file is
    // also reported as one that cannot be read.
    if (!in || !(text << in.rdbuf())) {
        error = path.string() + ": cannot be read";
        return false;
    }
    model::ProjectDictionary document;
    if (!readDictionaryJson(text.str(), document, error)) {
        error = path.string() + ": " + error;
        return false;
    }
    std::set<std::string> names;
    for (model::DictionaryStructure& s : document.structures) {
        const std::string key = keyOf(s.name);
        // The order matters: a blank name is never entered in the set, and a name is entered
        // before the fields are checked. A second structure of the same name is therefore refused
        // even when the first was refused for a misfit.
        std::string why = trim(key).empty()          ? "the name is blank"
                          : !names.insert(key).second ? "the document has a structure of this name already"
                                                      : structureMisfit(s);
        if (!why.empty()) {
            out.refusals.push_back(s.name + ": " + why);
            continue;
        }
        // The structure is moved out of the parsed document, so nothing may use `s` after this.
        out.structures.push_back(std::move(s));
    }
    return true;
}

}  // namespace zeb::commands
