#pragma once
// A project whose tables hold every construct the exports draw, for the tests of the export
// formats: names with blanks, quotes, a backslash and letters beyond ASCII; every type the
// mapping writes and an enum of the library; NOT NULL, defaults of each kind, column and table
// checks; primary keys on one and on two columns, unique and plain keys on one and several
// columns, a descending column; foreign keys on one and two columns with their actions, one of
// them a self-reference; a screen the diagrams leave out.
#include <string>
#include <vector>

#include "commands/export_formats.h"
#include "model/project_dictionary.h"

namespace zeb::test::rich {

using namespace zeb::model;

inline DictionaryElement element(std::string name, std::string dataType, double length, double column,
                                 std::string format = "", std::string description = "", std::string rules = "") {
    DictionaryElement e;
    e.rules = std::move(rules);
    e.name = std::move(name);
    e.dataType = std::move(dataType);
    e.length = length;
    e.column = column;
    e.format = std::move(format);
    e.description = std::move(description);
    return e;
}

inline DictionaryKey key(std::string name, std::string columns, std::string type, std::string order = "Ascending",
                         std::string description = "", std::string comments = "") {
    DictionaryKey k;
    k.comments = std::move(comments);
    k.name = std::move(name);
    k.element = std::move(columns);
    k.type = std::move(type);
    k.order = std::move(order);
    k.description = std::move(description);
    return k;
}

inline ProjectDictionary richDictionary() {
    ProjectDictionary d;
    d.number = 4;
    d.name = "Bestellungen \"Nord\" \\ Süd";
    DictionaryStructure& customers = d.structures.emplace_back();
    customers.name = "Kunden";
    customers.category = "Table";
    customers.description = "Who buys, 'quoted'";
    customers.narrative = "First line.\nSecond \\ line.\nCONSTRAINT fee_below_balance CHECK (\"FEE\" <= \"BALANCE\")";
    customers.elements = {
        element("CUST_NO", " Numeric", 9, 1, "@n11", "Customer number", "NOT NULL"),
        element("Name \\ \"Back\"", " Alphanumeric", 40, 2, "@s40", "It's a name \\ with a backslash"),
        element("Straße", " Alphanumeric", 0, 3, "", "", "DEFAULT 'unbekannt'"),
        element("BALANCE", " Numeric", 10, 4, "@n12.2", "", "NOT NULL DEFAULT 0 CHECK (\"BALANCE\" >= 0)"),
        element("JOINED", " Date", 0, 5, "@d2 @t4", "", "DEFAULT now()"),
        element("RATIO", " Numeric", 7, 6, "@e15.7"),
        element("SCORE", " Numeric", 15, 7, "@e24.15"),
        element("ACTIVE", " Numeric", 1, 8),
        element("STARTS", " Time", 0, 9),
        element("FEE", " Currency", 8, 10),
        element("BORN", " Date", 0, 11, "@d2"),
        element("MOOD", " Alphanumeric", 0, 12, "", "", "TYPE mood DEFAULT 'ok'"),
        element("REFERRER", " Numeric", 9, 13),
    };
    customers.keys = {
        key("Kunden_pkey", "CUST_NO", "Primary key"),
        key("Kunden_strasse", "Straße", "Unique", "Ascending", "one street each"),
        key("Kunden_name_joined", "Name \\ \"Back\", JOINED DESC", "Index"),
        key("Kunden_balance_ratio", "BALANCE, RATIO", "Unique"),
        key("Kunden_score", "SCORE", "Index", "Descending"),
        key("Kunden_referrer", "REFERRER", "Foreign key", "Ascending", "", "REFERENCES Kunden (CUST_NO) ON DELETE SET NULL"),
    };
    DictionaryStructure& lines = d.structures.emplace_back();
    lines.name = "Order Lines";
    lines.category = "Table";
    lines.elements = {element("ORDER_NO", " Numeric", 18, 1, "", "", "NOT NULL"),
                      element("LINE NO", " Numeric", 4, 2, "", "", "NOT NULL"), element("PRICE", " Currency", 0, 3),
                      element("CUSTOMER", " Numeric", 9, 4, "", "", "NOT NULL"),
                      element("ORIGINAL_ORDER", " Numeric", 18, 5), element("ORIGINAL_LINE", " Numeric", 4, 6)};
    lines.keys = {key("Order_Lines_pkey", "ORDER_NO, LINE NO", "Primary key"),
                  key("Order_Lines_customer", "CUSTOMER", "Foreign key", "Ascending", "",
                      "REFERENCES Kunden ON DELETE CASCADE ON UPDATE RESTRICT"),
                  key("Order_Lines_original", "ORIGINAL_ORDER, ORIGINAL_LINE", "Foreign key", "Ascending", "",
                      "REFERENCES \"Order Lines\" (ORDER_NO, \"LINE NO\")")};
    DictionaryStructure& screen = d.structures.emplace_back();
    screen.name = "Suche";
    screen.category = " Screen";
    screen.elements = {element("PATTERN", " Alphanumeric", 20, 1)};
    return d;
}

inline const std::vector<DictionaryLibraryEntry> kLibrary = {
    {"mood", " Alphanumeric", "", 0, "TYPE mood AS ENUM ('sad', 'ok', 'very happy')"}};

inline commands::ProjectExport richExport() { return commands::projectExport(richDictionary(), kLibrary); }
}  // namespace zeb::test::rich
