#pragma once
// An entity-relationship diagram of one project: its structures as boxes with their elements
// in column order, and the foreign keys between them as relationships with the cardinality of
// each end. The same diagram feeds the dot, svg and png exports and the documentation site.
#include <cstddef>
#include <string>
#include <vector>

#include "model/project_dictionary.h"
#include "model/schema.h"

namespace zeb::commands {

struct DiagramColumn {
    std::string name;
    std::string type;        // as CREATE TABLE writes it: "varchar(40)", "numeric(7,2)"
    bool primaryKey = false;
    bool foreignKey = false;
    bool unique = false;     // part of a unique key
    bool notNull = false;
};

struct DiagramBox {
    std::string name;        // the structure
    std::string category;    // "Table", "Screen", ... as stored, without surrounding blanks
    std::vector<DiagramColumn> columns;
    std::string link;        // where a drawing links the box to ("" for no link)
    std::string drift;       // "" or a short word on how the live database differs ("differs", "missing")
};

// The cardinality of one end of a relationship, as crow's-foot notation draws it.
enum class EndCardinality { ExactlyOne, ZeroOrOne, ZeroOrMany, OneOrMany };

struct DiagramEdge {
    std::size_t from = 0;    // the referencing box (the foreign key's table)
    std::size_t to = 0;      // the referenced box
    std::string name;        // the foreign key
    std::string columns;     // "customer_id → id"
    EndCardinality fromEnd = EndCardinality::ZeroOrMany;
    EndCardinality toEnd = EndCardinality::ExactlyOne;
};

struct Diagram {
    std::vector<DiagramBox> boxes;   // in the dictionary's key order
    std::vector<DiagramEdge> edges;  // by table, then foreign key name
    // Boxes drawn small, only to show where an edge leads out of this part of a larger diagram.
    std::vector<bool> elsewhere;
};

// Every structure of the project; relationships from the foreign keys of `design` (the schema
// the dictionary designs). A foreign key to a table that is not a structure of the project draws
// no edge.
Diagram projectDiagram(const model::ProjectDictionary& dictionary, const model::Schema& design);

// The boxes at most `depth` relationships away from box `centre` (in either direction), with
// the relationships among them.
Diagram neighbourhood(const Diagram& whole, std::size_t centre, int depth);

// A diagram of more than `maxBoxes` boxes as parts of at most that many, each a group of
// structures that are related (connected ones together, a large connected group cut along
// neighbourhoods). An edge that leaves a part keeps its far end as a small "elsewhere" box.
std::vector<Diagram> splitDiagram(const Diagram& whole, std::size_t maxBoxes);

// The index of the box named `name`, or boxes.size() when there is none.
std::size_t findBox(const Diagram& diagram, const std::string& name);

}  // namespace zeb::commands
