/*
 * Draws a project's structures and foreign keys as boxes and edges, and cuts smaller diagrams out
 * of a large one. An edge names its ends by index into the box list, and the elsewhere flags run
 * parallel to that list, so boxes cannot be moved or removed without adjusting both.
 * projectDiagram therefore finishes the boxes before it makes edges. neighbourhood and
 * splitDiagram pick box indexes by walking the relationships in both directions, then leave it to
 * subDiagram to copy the boxes and renumber the edges.
 */
#include "commands/diagram.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>

#include "model/column_types.h"
#include "model/project_schema.h"
#include "runtime/text/strings.h"

namespace zeb::commands {
namespace {

using model::SchemaTable;

// Taken by value so that sorting leaves the caller's lists alone. Order does not count, repeats
// and case do: (a, b) equals (b, a) but not (a, b, b).
bool sameColumns(std::vector<std::string> a, std::vector<std::string> b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

// Parts that are expressions have no column to name and are skipped, so the result can be shorter
// than the index, or empty.
std::vector<std::string> plainColumnsOf(const model::SchemaIndex& index) {
    std::vector<std::string> names;
    for (const model::IndexColumn& column : index.columns)
        if (!column.expression) names.push_back(column.name);
    return names;
}

// A foreign key whose columns are a unique key of their own table refers at most once.
bool isUniqueReference(const SchemaTable& table, const model::ForeignKey& key) {
    // An index with a predicate covers only some rows, so it cannot limit how often the rest refer
    // to the same target.
    return std::any_of(table.indexes.begin(), table.indexes.end(), [&](const model::SchemaIndex& index) {
        return index.kind != model::IndexKind::Plain && index.predicate.empty() &&
               sameColumns(plainColumnsOf(index), key.columns);
    });
}

// A name that matches no column of the table makes the answer false, which gives the edge the
// weaker "zero or one" end.
bool allNotNull(const SchemaTable& table, const std::vector<std::string>& columns) {
    return std::all_of(columns.begin(), columns.end(), [&](const std::string& name) {
        return std::any_of(table.columns.begin(), table.columns.end(),
                           [&](const model::SchemaColumn& c) { return c.name == name && c.notNull; });
    });
}

std::string joinedNames(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
    return out;
}

// Marks show membership: a primary key over (order_id, line) marks both columns. A type name
// stored with the column wins over the text derived from its mapped type.
DiagramColumn columnOf(const SchemaTable& table, const model::SchemaColumn& column) {
    DiagramColumn out;
    out.name = column.name;
    out.type = column.typeName.empty() ? model::sqlTypeText(column.type, model::SqlDialect::Postgresql) : column.typeName;
    out.notNull = column.notNull;
    for (const model::SchemaIndex& index : table.indexes) {
        const std::vector<std::string> names = plainColumnsOf(index);
        if (std::find(names.begin(), names.end(), column.name) == names.end()) continue;
        if (index.kind == model::IndexKind::Primary) out.primaryKey = true;
        if (index.kind == model::IndexKind::Unique) out.unique = true;
    }
    for (const model::ForeignKey& key : table.foreignKeys)
        if (std::find(key.columns.begin(), key.columns.end(), column.name) != key.columns.end()) out.foreignKey = true;
    return out;
}

// A structure that is not a table has no schema of its own; its elements are drawn with the
// column types they stand for, in the same column order as a table's.
std::vector<DiagramColumn> elementColumns(const model::DictionaryStructure& structure) {
    std::vector<DiagramColumn> columns;
    for (const model::DictionaryElement* element : model::inColumnOrder(structure)) {
        const model::ColumnType type = model::columnTypeOf({element->dataType, element->format, element->length});
        columns.push_back({element->name, model::sqlTypeText(type, model::SqlDialect::Postgresql)});
    }
    return columns;
}

}  // namespace

// Compares with case and returns the first match. The result must be tested against boxes.size()
// before it is used as an index.
std::size_t findBox(const Diagram& diagram, const std::string& name) {
    for (std::size_t i = 0; i < diagram.boxes.size(); ++i)
        if (diagram.boxes[i].name == name) return i;
    return diagram.boxes.size();
}

Diagram projectDiagram(const model::ProjectDictionary& dictionary, const model::Schema& design) {
    Diagram diagram;
    // The keys are views of names inside `design`, and those of `boxes` below are views into
    // `dictionary`; neither may change while the maps are in use.
    std::unordered_map<std::string_view, const SchemaTable*> tables;
    for (const SchemaTable& table : design.tables) tables.emplace(table.name, &table);
    const auto tableNamed = [&](const std::string& name) -> const SchemaTable* {
        const auto found = tables.find(name);
        return found == tables.end() ? nullptr : found->second;
    };
    std::unordered_map<std::string_view, std::size_t> boxes;
    for (const model::DictionaryStructure& structure : dictionary.structures) {
        DiagramBox box;
        box.name = structure.name;
        box.category = std::string(trim(structure.category));
        // Both tests are needed: a structure of another category that shares a table's name must
        // still show its own elements.
        if (const SchemaTable* table = tableNamed(structure.name); table && model::isTable(structure)) {
            for (const model::SchemaColumn& column : table->columns) box.columns.push_back(columnOf(*table, column));
        } else {
            box.columns = elementColumns(structure);
        }
        // Runs before the push, while the size is still the index this box will get. The key views
        // structure.name, not box.name, because the box is moved from next.
        boxes.emplace(structure.name, diagram.boxes.size());
        diagram.boxes.push_back(std::move(box));
    }
    // subDiagram reads this flag for each box it copies, so the list must be as long as the boxes.
    diagram.elsewhere.assign(diagram.boxes.size(), false);
    for (const SchemaTable& table : design.tables) {
        const auto from = boxes.find(table.name);
        if (from == boxes.end()) continue;
        for (const model::ForeignKey& key : table.foreignKeys) {
            const auto to = boxes.find(key.table);
            if (to == boxes.end()) continue;
            DiagramEdge edge;
            edge.from = from->second;
            edge.to = to->second;
            edge.name = key.name;
            // A foreign key that lists no referenced columns means the target's primary key:
            // customer_id referring to a table keyed by id is still labelled with both names.
            std::vector<std::string> referenced = key.referenced;
            if (const SchemaTable* target = tableNamed(key.table); referenced.empty() && target != nullptr)
                if (const model::SchemaIndex* primary = model::primaryKey(*target)) referenced = plainColumnsOf(*primary);
            edge.columns = joinedNames(key.columns) + " \u2192 " + joinedNames(referenced);
            // The from end tells how many rows may refer to one target, the to end how many
            // targets one row has. A NOT NULL customer_id without a unique key gives zero or many
            // on the from end and exactly one on the to end.
            edge.fromEnd = isUniqueReference(table, key) ? EndCardinality::ZeroOrOne : EndCardinality::ZeroOrMany;
            edge.toEnd = allNotNull(table, key.columns) ? EndCardinality::ExactlyOne : EndCardinality::ZeroOrOne;
            diagram.edges.push_back(std::move(edge));
        }
    }
    return diagram;
}

namespace {

// The part of `whole` made of the boxes in `chosen` (by index into whole), with every edge that
// has an end among them; an edge's other end outside `chosen` comes along as an elsewhere box.
Diagram subDiagram(const Diagram& whole, const std::vector<std::size_t>& chosen) {
    Diagram part;
    std::map<std::size_t, std::size_t> placed;  // whole's index → part's index
    const auto place = [&](std::size_t index, bool elsewhere) {
        // The size is the index a new box would get; a box already placed keeps its index and its
        // flag, so several edges can share one elsewhere box.
        const auto [it, added] = placed.emplace(index, part.boxes.size());
        if (added) {
            part.boxes.push_back(whole.boxes[index]);
            part.elsewhere.push_back(elsewhere || whole.elsewhere[index]);
            if (elsewhere) part.boxes.back().columns.clear();
        }
        return it->second;
    };
    const std::set<std::size_t> inside(chosen.begin(), chosen.end());
    // Chosen boxes go in before any edge is looked at, so they fill the first places in the given
    // order; neighbourhood relies on this. With {2, 5} chosen and an edge from 5 to 7, box 2
    // becomes 0, 5 becomes 1 and 7 follows as elsewhere box 2.
    for (const std::size_t index : chosen) place(index, false);
    for (const DiagramEdge& edge : whole.edges) {
        const bool fromInside = inside.count(edge.from) != 0;
        const bool toInside = inside.count(edge.to) != 0;
        if (!fromInside && !toInside) continue;
        DiagramEdge copy = edge;
        copy.from = place(edge.from, !fromInside);
        copy.to = place(edge.to, !toInside);
        part.edges.push_back(std::move(copy));
    }
    return part;
}

// Repeats are kept: two foreign keys between the same boxes give two entries, and a table that
// refers to itself is listed twice under itself. The walks skip what they have already met.
std::vector<std::vector<std::size_t>> neighboursOf(const Diagram& diagram) {
    std::vector<std::vector<std::size_t>> neighbours(diagram.boxes.size());
    for (const DiagramEdge& edge : diagram.edges) {
        neighbours[edge.from].push_back(edge.to);
        neighbours[edge.to].push_back(edge.from);
    }
    return neighbours;
}

// The boxes reached from `start` in breadth-first order, at most `limit` of them, among those
// not yet `taken`; each is marked taken.
std::vector<std::size_t> reach(const std::vector<std::vector<std::size_t>>& neighbours, std::size_t start,
                               std::size_t limit, std::vector<bool>& taken) {
    std::vector<std::size_t> found;
    std::deque<std::size_t> queue{start};
    taken[start] = true;
    // Boxes are marked when queued, so none is queued twice. With a limit of 2 and a start related
    // to 1 and 2, the start and 1 are found, and 2 is released again.
    while (!queue.empty() && found.size() < limit) {
        const std::size_t box = queue.front();
        queue.pop_front();
        found.push_back(box);
        for (const std::size_t next : neighbours[box]) {
            if (taken[next]) continue;
            taken[next] = true;
            queue.push_back(next);
        }
    }
    for (const std::size_t left : queue) taken[left] = false;  // reached, but for a later part
    return found;
}

}  // namespace

// `centre` must be a valid index; findBox's "none" result is not. A depth of 0 gives the centre
// alone.
Diagram neighbourhood(const Diagram& whole, std::size_t centre, int depth) {
    const std::vector<std::vector<std::size_t>> neighbours = neighboursOf(whole);
    std::vector<int> distance(whole.boxes.size(), -1);
    std::vector<std::size_t> chosen{centre};
    distance[centre] = 0;
    // `chosen` is both the queue and the result. It grows inside the loop, so it is walked by
    // index; iterators could be invalidated by push_back.
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const std::size_t box = chosen[i];
        if (distance[box] >= depth) continue;
        for (const std::size_t next : neighbours[box]) {
            if (distance[next] >= 0) continue;
            distance[next] = distance[box] + 1;
            chosen.push_back(next);
        }
    }
    // Puts the boxes back in the whole diagram's order instead of order of distance.
    std::sort(chosen.begin(), chosen.end());
    Diagram part = subDiagram(whole, chosen);
    // Only the relationships among the chosen boxes: the neighbourhood ends at its depth.
    std::vector<DiagramEdge> inner;
    for (const DiagramEdge& edge : part.edges)
        if (!part.elsewhere[edge.from] && !part.elsewhere[edge.to]) inner.push_back(edge);
    part.edges = std::move(inner);
    // The elsewhere boxes stand after the chosen ones, so cutting the tail removes just them. The
    // edges that pointed at them had to go first.
    part.boxes.resize(chosen.size());
    part.elsewhere.resize(chosen.size());
    return part;
}

std::vector<Diagram> splitDiagram(const Diagram& whole, std::size_t maxBoxes) {
    // A limit of 0 means no splitting. An empty diagram also comes back as one part.
    if (whole.boxes.size() <= maxBoxes || maxBoxes == 0) return {whole};
    const std::vector<std::vector<std::size_t>> neighbours = neighboursOf(whole);
    std::vector<bool> taken(whole.boxes.size(), false);
    std::vector<std::vector<std::size_t>> groups;
    // Connected groups first, from the most related box of what is left, cut at maxBoxes.
    std::vector<std::size_t> byDegree(whole.boxes.size());
    for (std::size_t i = 0; i < byDegree.size(); ++i) byDegree[i] = i;
    std::stable_sort(byDegree.begin(), byDegree.end(),
                     [&](std::size_t a, std::size_t b) { return neighbours[a].size() > neighbours[b].size(); });
    // A cut group leaves its remainder to later starts. If box 0 is related to 1, 2, 3 and 4 and
    // the limit is 3, the groups are {0, 1, 2}, {3} and {4}; the packing below then joins the last
    // two.
    for (const std::size_t start : byDegree)
        if (!taken[start]) groups.push_back(reach(neighbours, start, maxBoxes, taken));
    // Small groups share a part, so that unrelated structures do not each make a drawing.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& a, const auto& b) { return a.size() > b.size(); });
    std::vector<std::vector<std::size_t>> parts;
    for (const std::vector<std::size_t>& group : groups) {
        // The first part with room takes the group. reach has kept each group within maxBoxes, so
        // one that fits nowhere can open a part of its own.
        auto fits = std::find_if(parts.begin(), parts.end(),
                                 [&](const auto& part) { return part.size() + group.size() <= maxBoxes; });
        if (fits == parts.end()) {
            parts.push_back(group);
        } else {
            fits->insert(fits->end(), group.begin(), group.end());
        }
    }
    std::vector<Diagram> diagrams;
    for (std::vector<std::size_t>& part : parts) {
        // subDiagram keeps the order it is given, so sorting restores the whole diagram's order.
        // The elsewhere boxes it adds come on top of maxBoxes.
        std::sort(part.begin(), part.end());
        diagrams.push_back(subDiagram(whole, part));
    }
    return diagrams;
}

}  // namespace zeb::commands
