#pragma once
// A shop's dictionary for the diagrams and the documentation site, in the dictionary's own
// documented form: customers ← orders ← order lines through foreign keys (one with ON DELETE
// CASCADE), a screen beside them, and a table whose name and element try to break out of every
// page and drawing they appear in. Project 2 has no structure.
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/command_files.h"

namespace zeb::test {

// The name of the hostile table as UTF-8 (the files hold it in code page 437: \x9d is "¥").
inline const std::string kHostileTable = "Bad \"<b>&amp;\" \xC2\xA5";

class SiteFiles : public CommandFiles {
protected:
    void seedShop() {
        seed({{1, "Shop"}, {2, "Empty"}});
        seedStructures({
            {1, "customers", "Who buys", "Table", 1, "People and firms.\nSecond line."},
            {1, "orders", "What they buy", "Table", 1, ""},
            {1, "order_lines", "One line of an order", "Table", 1, ""},
            {1, "Bad \"<b>&amp;\" \x9d", "<script>alert(1)</script>", "Table", 0, ""},
            {1, "Suche", "Search screen", " Screen", 1, ""},
        });
        seedElements({
            element(1, "customers", "id", "Customer number", " Numeric", "@n9", 9, "", 1, "NOT NULL", ""),
            element(1, "customers", "name", "Name", " Alphanumeric", "@s40", 40, "", 2, "NOT NULL", ""),
            element(1, "orders", "id", "Order number", " Numeric", "@n9", 9, "", 1, "NOT NULL", ""),
            element(1, "orders", "customer_id", "Who ordered", " Numeric", "@n9", 9, "", 2, "NOT NULL", ""),
            element(1, "order_lines", "order_id", "The order", " Numeric", "@n9", 9, "", 1, "NOT NULL", ""),
            element(1, "order_lines", "line", "Line number", " Numeric", "@n3", 3, "", 2, "NOT NULL", ""),
            element(1, "order_lines", "qty", "How many", " Numeric", "@n5", 5, "", 3, "", ""),
            element(1, "Bad \"<b>&amp;\" \x9d", "<script>x</script>", "\"><img src=x onerror=alert(1)>", " Alphanumeric",
                    "@s10", 10, "", 1, "", ""),
            element(1, "Suche", "pattern", "What to look for", " Alphanumeric", "@s20", 20, "", 1, "", ""),
        });
        seedKeys({
            {1, "customers", "customers_pkey", "", "id", "Ascending", "Primary key", ""},
            {1, "orders", "orders_pkey", "", "id", "Ascending", "Primary key", ""},
            {1, "orders", "orders_customer_fk", "", "customer_id", "Ascending", "Foreign key", "REFERENCES customers (id)"},
            {1, "order_lines", "order_lines_pkey", "", "order_id, line", "Ascending", "Primary key", ""},
            {1, "order_lines", "order_lines_order_fk", "", "order_id", "Ascending", "Foreign key",
             "REFERENCES orders (id) ON DELETE CASCADE"},
        });
    }

    // Every file of the folder `top`, by its path relative to it, with its bytes.
    static std::map<std::string, std::string> filesOf(const std::filesystem::path& top) {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(top))
            if (entry.is_regular_file())
                files[std::filesystem::relative(entry.path(), top).string()] = readFile(entry.path().string());
        return files;
    }

    // The targets of the href and src attributes of a page.
    static std::vector<std::string> linksOf(const std::string& html) {
        static const std::regex attribute(R"re(\b(?:href|src|xlink:href)="([^"]*)")re");
        std::vector<std::string> links;
        for (auto it = std::sregex_iterator(html.begin(), html.end(), attribute); it != std::sregex_iterator(); ++it)
            links.push_back((*it)[1]);
        return links;
    }

    static std::size_t count(const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
};

}  // namespace zeb::test
