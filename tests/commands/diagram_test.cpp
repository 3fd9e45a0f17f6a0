// The entity-relationship diagram of a project: boxes, relationships and their cardinalities,
// neighbourhoods, the split of large projects, and the DOT text that Graphviz draws.
#include <gtest/gtest.h>

#include <map>

#include "commands/diagram.h"
#include "commands/diagram_dot.h"
#include "runtime/graph/graph_render.h"

namespace zeb::test {
namespace {

using commands::Diagram;
using commands::EndCardinality;
using model::ForeignKey;
using model::IndexKind;
using model::Schema;
using model::SchemaColumn;
using model::SchemaIndex;
using model::SchemaTable;

// All elements are Alphanumeric of length 10, and their column numbers run 1, 2, 3 in the order
// given.
model::DictionaryStructure structure(const std::string& name, std::vector<std::string> elements,
                                     const std::string& category = "Table") {
    model::DictionaryStructure s;
    s.name = name;
    s.category = category;
    double column = 1;
    for (const std::string& e : elements) {
        model::DictionaryElement element;
        element.name = e;
        element.dataType = "Alphanumeric";
        element.length = 10;
        element.column = column++;
        s.elements.push_back(element);
    }
    return s;
}

// Makes an Integer column that may be null unless told otherwise. On a foreign key column this
// flag decides the referenced end of the relationship: not null gives ExactlyOne, nullable gives
// ZeroOrOne.
SchemaColumn column(const std::string& name, bool notNull = false) {
    SchemaColumn c;
    c.name = name;
    c.type = model::ColumnType(model::ColumnKind::Integer);
    c.notNull = notNull;
    return c;
}

// The columns are given by name only, in key order; whatever else an index column holds keeps its
// default.
SchemaIndex key(const std::string& name, IndexKind kind, std::vector<std::string> columns) {
    SchemaIndex index;
    index.name = name;
    index.kind = kind;
    for (const std::string& c : columns) index.columns.push_back({c});
    return index;
}

SchemaTable table(const std::string& name, std::vector<SchemaColumn> columns, std::vector<SchemaIndex> indexes,
                  std::vector<ForeignKey> foreignKeys = {}) {
    SchemaTable t;
    t.name = name;
    t.columns = std::move(columns);
    t.indexes = std::move(indexes);
    t.foreignKeys = std::move(foreignKeys);
    return t;
}

// Names the target table but none of its columns. The edge text must still read "customer_id →
// id", so the right-hand side has to be found from the target, here customers with its primary key
// id.
ForeignKey reference(const std::string& name, std::vector<std::string> columns, const std::string& table) {
    ForeignKey key;
    key.name = name;
    key.columns = std::move(columns);
    key.table = table;
    return key;
}

// Customers <- orders (many, required) <- order lines; an invoice belongs to at most one order
// and refers to it only optionally; a search screen stands apart.
struct Shop {
    // Five structures stand against four tables, because search is a screen without a table. Both
    // lists are in name order and tests address them by position: customers is 0 and orders is 3
    // in each, so a new entry in the middle would shift those indexes.
    model::ProjectDictionary dictionary;
    Schema design;
    Shop() {
        dictionary.number = 4;
        dictionary.name = "Shop";
        dictionary.structures = {structure("customers", {"id", "name"}), structure("invoices", {"id", "order_id"}),
                                 structure("order_lines", {"order_id", "line"}), structure("orders", {"id", "customer_id"}),
                                 structure("search", {"pattern"}, "Screen")};
        // The three references differ on purpose: orders.customer_id is not null and has no index,
        // order_lines.order_id is not null but only one half of a primary key, and
        // invoices.order_id is nullable with a unique index of its own.
        design.tables = {
            table("customers", {column("id", true), column("name")}, {key("customers_pkey", IndexKind::Primary, {"id"})}),
            table("invoices", {column("id", true), column("order_id")},
                  {key("invoices_pkey", IndexKind::Primary, {"id"}), key("invoices_order", IndexKind::Unique, {"order_id"})},
                  {reference("invoices_order_fk", {"order_id"}, "orders")}),
            table("order_lines", {column("order_id", true), column("line", true)},
                  {key("order_lines_pkey", IndexKind::Primary, {"order_id", "line"})},
                  {reference("order_lines_order_fk", {"order_id"}, "orders")}),
            table("orders", {column("id", true), column("customer_id", true)},
                  {key("orders_pkey", IndexKind::Primary, {"id"})},
                  {reference("orders_customer_fk", {"customer_id"}, "customers")}),
        };
    }
};

// An edge carries the name of its foreign key. The pointer leads into d.edges, so the diagram must
// outlive it; it is null when no edge has the name.
const commands::DiagramEdge* edgeNamed(const Diagram& d, const std::string& name) {
    for (const commands::DiagramEdge& e : d.edges)
        if (e.name == name) return &e;
    return nullptr;
}

TEST(ProjectDiagram, BoxesMarksAndRelationshipsWithTheirCardinalities) {
    const Shop shop;
    const Diagram d = commands::projectDiagram(shop.dictionary, shop.design);
    // Stops the test on a wrong count, because boxes[4] is read next.
    ASSERT_EQ(d.boxes.size(), 5u);
    EXPECT_EQ(d.boxes[4].name, "search");
    EXPECT_EQ(d.boxes[4].category, "Screen");
    // With no table in the design, the single column of search can only come from the dictionary.
    ASSERT_EQ(d.boxes[4].columns.size(), 1u);
    const commands::DiagramBox& lines = d.boxes[commands::findBox(d, "order_lines")];
    ASSERT_EQ(lines.columns.size(), 2u);
    // order_id belongs to the two-column primary key and is the foreign key as well, so it carries
    // both marks; line is in the key alone.
    EXPECT_EQ(commands::columnMarks(lines.columns[0]), "PK FK");
    EXPECT_EQ(commands::columnMarks(lines.columns[1]), "PK");
    const commands::DiagramBox& invoices = d.boxes[commands::findBox(d, "invoices")];
    EXPECT_EQ(commands::columnMarks(invoices.columns[1]), "FK UK");

    struct Case {
        const char* key;
        const char* from;
        const char* to;
        EndCardinality fromEnd, toEnd;
    };
    // The far end follows from null or not null, the near end from uniqueness. An order_id repeats
    // over many order lines, since only (order_id, line) is unique, hence ZeroOrMany. In invoices
    // it is unique and nullable, hence ZeroOrOne at both ends.
    for (const Case c : {Case{"orders_customer_fk", "orders", "customers", EndCardinality::ZeroOrMany, EndCardinality::ExactlyOne},
                         Case{"order_lines_order_fk", "order_lines", "orders", EndCardinality::ZeroOrMany, EndCardinality::ExactlyOne},
                         Case{"invoices_order_fk", "invoices", "orders", EndCardinality::ZeroOrOne, EndCardinality::ZeroOrOne}}) {
        SCOPED_TRACE(c.key);
        const commands::DiagramEdge* e = edgeNamed(d, c.key);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(d.boxes[e->from].name, c.from);
        EXPECT_EQ(d.boxes[e->to].name, c.to);
        EXPECT_EQ(e->fromEnd, c.fromEnd);
        EXPECT_EQ(e->toEnd, c.toEnd);
    }
    // The loop above has already stopped the test if this edge is absent, so the pointer can be
    // followed here.
    EXPECT_EQ(edgeNamed(d, "orders_customer_fk")->columns, "customer_id \u2192 id");
    EXPECT_EQ(d.edges.size(), 3u);
}

TEST(ProjectDiagram, AReferenceToATableOutsideTheProjectDrawsNoEdge) {
    Shop shop;
    // regions is neither a structure nor a table of Shop, so the edge would have no box to end at.
    // The count stays at the three relationships of the unchanged shop.
    shop.design.tables[0].foreignKeys.push_back(reference("customers_region_fk", {"name"}, "regions"));
    EXPECT_EQ(commands::projectDiagram(shop.dictionary, shop.design).edges.size(), 3u);
}

// A neighbourhood follows edges against their direction too: customers refers to nothing, yet at
// depth 1 it reaches orders, which refers to it. At depth 2 it goes on from orders to invoices and
// order_lines.
TEST(ProjectDiagram, NeighbourhoodsReachAsFarAsTheirDepth) {
    const Shop shop;
    const Diagram whole = commands::projectDiagram(shop.dictionary, shop.design);
    struct Case {
        const char* centre;
        int depth;
        std::vector<std::string> boxes;
        std::size_t edges;
    };
    // The names are compared in order, and that is the order of the whole diagram, not the
    // distance from the centre: invoices comes before orders although it is one step further from
    // customers.
    for (const Case& c : {Case{"customers", 1, {"customers", "orders"}, 1},
                          Case{"customers", 2, {"customers", "invoices", "order_lines", "orders"}, 3},
                          Case{"order_lines", 1, {"order_lines", "orders"}, 1},
                          Case{"search", 3, {"search"}, 0}}) {
        SCOPED_TRACE(std::string(c.centre) + " depth " + std::to_string(c.depth));
        const Diagram part = commands::neighbourhood(whole, commands::findBox(whole, c.centre), c.depth);
        std::vector<std::string> names;
        for (const commands::DiagramBox& b : part.boxes) names.push_back(b.name);
        EXPECT_EQ(names, c.boxes);
        EXPECT_EQ(part.edges.size(), c.edges);
        // Edges refer to boxes by position, so a part must renumber them. Around order_lines only
        // two boxes remain; had orders kept its old position 3, the check against 2 would fail.
        for (const commands::DiagramEdge& e : part.edges) {
            EXPECT_LT(e.from, part.boxes.size());
            EXPECT_LT(e.to, part.boxes.size());
        }
    }
}

// A project of `groups` chains of `length` related tables each.
Diagram chains(std::size_t groups, std::size_t length) {
    model::ProjectDictionary d;
    Schema s;
    // Each group is a component of its own, and a chain of n tables has n - 1 edges. With g = 0
    // and length 4, t0_1 refers to t0_0, t0_2 to t0_1 and t0_3 to t0_2.
    for (std::size_t g = 0; g < groups; ++g) {
        for (std::size_t i = 0; i < length; ++i) {
            const std::string name = "t" + std::to_string(g) + "_" + std::to_string(i);
            d.structures.push_back(structure(name, {"id", "up"}));
            SchemaTable t = table(name, {column("id", true), column("up")}, {key(name + "_pkey", IndexKind::Primary, {"id"})});
            if (i > 0) t.foreignKeys.push_back(reference(name + "_up", {"up"}, "t" + std::to_string(g) + "_" + std::to_string(i - 1)));
            s.tables.push_back(t);
        }
    }
    return commands::projectDiagram(d, s);
}

TEST(SplitDiagram, PartsKeepRelatedStructuresTogetherAndEveryBoxOnce) {
    struct Case {
        std::size_t groups, length, maxBoxes, parts;
    };
    // Three chains of 4 fit one part of 100; at most 8 leaves room for two chains, so the third
    // needs a second part. One chain of 25 exceeds 10 and must be cut into three. Ten single
    // tables at 4 a part also need three, so unrelated structures share parts.
    for (const Case c : {Case{3, 4, 100, 1}, Case{3, 4, 8, 2}, Case{1, 25, 10, 3}, Case{10, 1, 4, 3}}) {
        SCOPED_TRACE(std::to_string(c.groups) + "x" + std::to_string(c.length) + " at most " + std::to_string(c.maxBoxes));
        const Diagram whole = chains(c.groups, c.length);
        const std::vector<Diagram> parts = commands::splitDiagram(whole, c.maxBoxes);
        EXPECT_EQ(parts.size(), c.parts);
        std::map<std::string, int> seen;
        std::size_t innerEdges = 0, crossingEdges = 0;
        for (const Diagram& part : parts) {
            std::size_t own = 0;
            for (std::size_t i = 0; i < part.boxes.size(); ++i) {
                // elsewhere runs parallel to boxes and marks those that belong to another part and
                // appear here only as the far end of an edge. They count neither as seen nor
                // towards the limit, so a part can hold more boxes than maxBoxes.
                if (part.elsewhere[i]) continue;
                ++seen[part.boxes[i].name];
                ++own;
            }
            EXPECT_LE(own, c.maxBoxes);
            for (const commands::DiagramEdge& e : part.edges)
                (part.elsewhere[e.from] || part.elsewhere[e.to] ? crossingEdges : innerEdges) += 1;
        }
        EXPECT_EQ(seen.size(), whole.boxes.size());
        for (const auto& [name, count] : seen) EXPECT_EQ(count, 1) << name;
        // An edge inside a part is drawn once; one that leaves a part is drawn in both.
        EXPECT_EQ(innerEdges + crossingEdges / 2, whole.edges.size());
        // Halving an odd count would round down and could hide an edge drawn in one part only, so
        // the count must also be even.
        EXPECT_EQ(crossingEdges % 2, 0u);
    }
}

TEST(DiagramDot, HostileNamesAreEscapedAndDrawAsTheyAre) {
    Shop shop;
    // Each piece tries a different layer: the quote and "]; a -> b;" would end a DOT attribute and
    // add an edge, \N is the DOT escape for a node's name, and <b> and &amp; are markup in the
    // SVG. The last two bytes before "st" are Ø in UTF-8.
    const std::string hostile = "Kunden \"<b>&amp;\" \\N ]; a -> b; \xC3\x98st";
    // The new name goes into the structure, the table and the reference from orders alike; if one
    // kept the old name, they would no longer match and the relationship could be lost.
    shop.dictionary.structures[0].name = hostile;
    shop.dictionary.structures[0].elements[1].name = "<script>alert(1)</script>";
    shop.design.tables[0].name = hostile;
    shop.design.tables[0].columns[1].name = "<script>alert(1)</script>";
    shop.design.tables[3].foreignKeys[0].table = hostile;
    Diagram d = commands::projectDiagram(shop.dictionary, shop.design);
    // The quote in the link would close the attribute and begin an onclick of its own.
    d.boxes[0].link = "x.html\" onclick=\"evil";
    const std::string dot = commands::diagramDot(d, "Project \"4\" <Shop>");
    std::string svg, error;
    // Graphviz has to parse the text first, so a badly quoted name fails here, with the DOT text
    // in the message.
    ASSERT_TRUE(renderGraph(dot, GraphFormat::Svg, svg, error)) << error << "\n" << dot;
    EXPECT_EQ(svg.find("<script"), std::string::npos);
    EXPECT_EQ(svg.find("<b>"), std::string::npos);
    EXPECT_EQ(svg.find("onclick=\"evil"), std::string::npos);
    // The names are drawn as they are, backslash, ampersand and all, in the boxes and tooltips.
    const std::string shown = "Kunden &quot;&lt;b&gt;&amp;amp;&quot; \\N ]; a &#45;&gt; b; \xC3\x98st";
    // The ampersand of the literal &amp; is escaped once more, giving &amp;amp;, so that a viewer
    // shows the five characters as stored.
    EXPECT_NE(svg.find(">" + shown + "</text>"), std::string::npos) << svg;
    EXPECT_NE(svg.find("xlink:title=\"" + shown + "\""), std::string::npos);
    EXPECT_NE(svg.find(">&lt;script&gt;alert(1)&lt;/script&gt;</text>"), std::string::npos);
    // Nothing in a name made a node or an edge of its own: five boxes, three relationships.
    std::size_t nodes = 0, edges = 0;
    // Counts the groups that Graphviz writes for nodes and edges by their class attribute; the
    // search resumes one character after each hit.
    for (std::size_t at = svg.find("class=\"node\""); at != std::string::npos; at = svg.find("class=\"node\"", at + 1)) ++nodes;
    for (std::size_t at = svg.find("class=\"edge\""); at != std::string::npos; at = svg.find("class=\"edge\"", at + 1)) ++edges;
    EXPECT_EQ(nodes, 5u);
    EXPECT_EQ(edges, 3u);
}

}  // namespace
}  // namespace zeb::test
