// `zebdict site` and the drawing formats of `zebdict export`, run as a user runs them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/site_files.h"

namespace zeb::test {
namespace {

namespace fs = std::filesystem;

// Every test here starts from the shop that seedShop stores, runs the program on it and reads the
// written pages back from disk. The site() path matches the relative "--out site", so the program
// has to run with dir as its working directory.
class SiteCommand : public SiteFiles {
protected:
    void SetUp() override {
        SiteFiles::SetUp();
        seedShop();
    }
    fs::path site() const { return dir.path() / "site"; }
};

TEST_F(SiteCommand, WritesEveryPageAndEveryLinkLeadsToOne) {
    const CommandRun r = runProgram("site --out site");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::map<std::string, std::string> files = filesOf(site());
    for (const char* page : {"index.html", "library.html", "style.css", "search.js", "search-index.js", "p1/index.html",
                             "p1/customers.html", "p1/orders.html", "p1/order_lines.html", "p1/Suche.html", "p2/index.html"})
        EXPECT_TRUE(files.count(page)) << page;
    std::size_t pages = 0;
    for (const auto& [path, text] : files) {
        if (!path.ends_with(".html")) continue;
        ++pages;
        SCOPED_TRACE(path);
        EXPECT_NE(text.find("<h1>"), std::string::npos);
        for (const std::string& target : linksOf(text)) {
            // A link that starts with "//" takes its scheme from the page and would leave the site
            // too, so it is refused along with the two spelled-out schemes.
            EXPECT_FALSE(target.starts_with("http:") || target.starts_with("https:") || target.starts_with("//"))
                << "an outside request: " << target;
            // "orders.html#id" is cut to "orders.html"; without a '#', find gives npos and the
            // whole target stays. A bare "#id" leaves an empty string, a jump within the same
            // page, which has no file to look for.
            const std::string file = target.substr(0, target.find('#'));
            if (file.empty()) continue;
            // A link counts from the folder of the page that holds it: "orders.html" in
            // p1/index.html must be site/p1/orders.html.
            EXPECT_TRUE(fs::is_regular_file(site() / fs::path(path).parent_path() / file)) << target;
        }
    }
    EXPECT_EQ(pages, 9u);  // the index, the library, two projects, five structures
    // The structure page: every element in column order, its keys, and where its relationships lead.
    const std::string& lines = files.at("p1/order_lines.html");
    // The angle brackets pin the whole text of a cell, so ">line<" is not found inside a longer
    // name such as order_lines.
    EXPECT_LT(lines.find(">order_id<"), lines.find(">line<"));
    EXPECT_LT(lines.find(">line<"), lines.find(">qty<"));
    EXPECT_NE(lines.find("REFERENCES orders (id) ON DELETE CASCADE"), std::string::npos);
    EXPECT_NE(lines.find("<a href=\"orders.html\">orders</a>"), std::string::npos);
    const std::string& customers = files.at("p1/customers.html");
    // The relationship must be told from the referenced side as well, so the customers page links
    // to orders.
    EXPECT_NE(customers.find("Relationships in"), std::string::npos);
    EXPECT_NE(customers.find("<a href=\"orders.html\">orders</a>"), std::string::npos);
    EXPECT_NE(customers.find("People and firms.<br>\nSecond line."), std::string::npos);
    // The project's diagram: one node per structure, one edge per relationship.
    const std::string& project = files.at("p1/index.html");
    EXPECT_EQ(count(project, "class=\"node\""), 5u);
    // The edges are order_lines to orders and orders to customers; the other two structures stand
    // alone but are still drawn as nodes.
    EXPECT_EQ(count(project, "class=\"edge\""), 2u);
    EXPECT_NE(files.at("search-index.js").find("\"customer_id\""), std::string::npos);
}

TEST_F(SiteCommand, HostileNamesStayText) {
    const CommandRun r = runProgram("site --out site");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const auto& [path, text] : filesOf(site())) {
        if (!path.ends_with(".html")) continue;
        SCOPED_TRACE(path);
        EXPECT_EQ(text.find("<script>alert"), std::string::npos);
        EXPECT_EQ(text.find("<script>x"), std::string::npos);
        EXPECT_EQ(text.find("<img"), std::string::npos);
        // These searches cover whole pages, so the site's own markup may not use <b> or <img
        // either: a template that did would fail here.
        EXPECT_EQ(text.find("<b>"), std::string::npos);
        // Leaving out the closing bracket makes the count include script tags that carry
        // attributes, whatever they contain.
        EXPECT_EQ(count(text, "<script"), 2u);  // the site's own two scripts
    }
    const std::string project = readFile((site() / "p1/index.html").string());
    // The stored name already contains "&amp;", and its ampersand is escaped again to "&amp;amp;",
    // so a browser shows the name as stored. The last two bytes are the yen sign in UTF-8, which
    // passes through unchanged.
    EXPECT_NE(project.find("Bad &quot;&lt;b&gt;&amp;amp;&quot; \xC2\xA5"), std::string::npos);
}

TEST_F(SiteCommand, TheSameDictionaryGivesTheSameBytesAndASiteIsReplacedWhole) {
    ASSERT_EQ(runProgram("site --out site").status, 0);
    const auto first = filesOf(site());
    std::ofstream(site() / "p1" / "stale.html") << "left from an older site";
    // The trailing slash names the same folder, though a path that ends in one has an empty
    // filename() in std::filesystem.
    const CommandRun again = runProgram("site --out site/");
    ASSERT_EQ(again.status, 0) << again.err;
    // The maps hold paths as well as contents, so this fails if stale.html survives as well as
    // when a page's bytes differ.
    EXPECT_EQ(filesOf(site()), first);
    // Only the folder: nothing of the site is left beside it.
    std::vector<std::string> beside;
    // An entry counts when "site" occurs anywhere in its name, which catches a working copy with a
    // prefix or suffix. No seeded file may therefore have "site" in its name.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().filename().string().find("site") != std::string::npos) beside.push_back(entry.path().filename());
    EXPECT_EQ(beside, std::vector<std::string>{"site"});
}

TEST_F(SiteCommand, RefusesAFolderOfOtherThingsAndLinks) {
    fs::create_directory(dir.path() / "docs");
    std::ofstream(dir.path() / "docs" / "thesis.tex") << "mine";
    // The link leads to docs, so the checks on docs after the loop also show that nothing was
    // written through it.
    fs::create_directory_symlink(dir.path() / "docs", dir.path() / "linked");
    std::ofstream(dir.path() / "plain") << "a file";
    struct Case {
        const char* out;
        const char* says;
    };
    for (const Case c : {Case{"docs", "holds other files"}, Case{"linked", "symbolic link"}, Case{"plain", "not a folder"}}) {
        SCOPED_TRACE(c.out);
        const CommandRun r = runProgram(std::string("site --out ") + c.out);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_EQ(readFile((dir.path() / "docs" / "thesis.tex").string()), "mine");
    // A default-constructed directory_iterator is the end, so the distance is the number of
    // entries: thesis.tex and nothing new.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "docs"), fs::directory_iterator()), 1);
}

TEST_F(SiteCommand, AgainstALiveDatabaseMarksWhatDiffers) {
    // The shop as ddl builds it, then changed: one table left out, one column more.
    const CommandRun ddl = runProgram("ddl --project 1 --dialect sqlite");
    ASSERT_EQ(ddl.status, 0) << ddl.err;
    const std::string live = (dir.path() / "live.db").string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes
    // live.sql before the shell below reads it.
    std::ofstream(dir.path() / "live.sql") << ddl.out << "DROP TABLE order_lines;\nALTER TABLE customers ADD COLUMN vip INTEGER;\n";
    // This needs the sqlite3 shell on the PATH. The quotes keep a temporary folder with blanks in
    // its path in one piece.
    ASSERT_EQ(std::system(("sqlite3 '" + live + "' < '" + (dir.path() / "live.sql").string() + "'").c_str()), 0);

    const CommandRun r = runProgram("site --out site --project 1 --against live.db");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto files = filesOf(site());
    ASSERT_TRUE(files.count("p1/drift.html"));
    EXPECT_FALSE(files.count("p2/index.html"));
    const std::string& drift = files.at("p1/drift.html");
    EXPECT_NE(drift.find("order_lines"), std::string::npos);
    EXPECT_NE(drift.find("vip"), std::string::npos);
    EXPECT_NE(files.at("p1/customers.html").find("The live database differs from the design"), std::string::npos);
    // orders was not altered itself, so it must match even though order_lines, which refers to it,
    // is gone from the database.
    EXPECT_NE(files.at("p1/orders.html").find("The live database matches the design"), std::string::npos);
    const std::string& project = files.at("p1/index.html");
    EXPECT_NE(project.find("differs from the database"), std::string::npos);  // the diagram's box
    EXPECT_NE(project.find("missing in the database"), std::string::npos);
}

// The same shop as for the site, so the five nodes and two edges expected of its diagram hold for
// the exported drawings too.
class DrawingExport : public SiteFiles {
protected:
    void SetUp() override {
        SiteFiles::SetUp();
        seedShop();
    }
};

TEST_F(DrawingExport, EachFormatDrawsTheStructuresAndTheirRelationships) {
    const CommandRun svg = runProgram("export --project 1 --format svg");
    ASSERT_EQ(svg.status, 0) << svg.err;
    EXPECT_EQ(count(svg.out, "class=\"node\""), 5u);
    EXPECT_EQ(count(svg.out, "class=\"edge\""), 2u);
    const CommandRun dot = runProgram("export --project 1 --format dot");
    ASSERT_EQ(dot.status, 0) << dot.err;
    EXPECT_EQ(count(dot.out, " -> "), 2u);
    // In Graphviz this is a crow's foot with an open dot, the usual sign for zero or many.
    EXPECT_NE(dot.out.find("arrowtail=crowodot"), std::string::npos);
    ASSERT_EQ(runProgram("export --project 1 --format png --output er.png").status, 0);
    // The first four bytes of the PNG signature. The hex escape ends after 89 because 'P' is not a
    // hex digit.
    EXPECT_EQ(readFile((dir.path() / "er.png").string()).substr(0, 4), "\x89PNG");
    const CommandRun near = runProgram("export --project 1 --format svg --structure customers --depth 1");
    ASSERT_EQ(near.status, 0) << near.err;
    // One step from customers reaches orders. order_lines is two steps away, so it is left out
    // together with its edge, which leaves two nodes and one edge.
    EXPECT_EQ(count(near.out, "class=\"node\""), 2u);
    EXPECT_EQ(count(near.out, "class=\"edge\""), 1u);
    const CommandRun none = runProgram("export --project 1 --format svg --structure nowhere");
    // An unknown structure ends with 1, while a refused output, as in the other tests, ends with
    // 2.
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("no structure \"nowhere\""), std::string::npos) << none.err;
}

TEST_F(DrawingExport, ALargeProjectIsDrawnInPartsAndSaysSo) {
    std::vector<StoredStructure> many;
    // Counting from 1000 gives t1000 to t1259, all of one length, so sorting by name and by number
    // agree.
    for (int i = 0; i < 260; ++i) many.push_back({2, "t" + std::to_string(1000 + i), "", "Table", 1, ""});
    seedStructures(many);
    const CommandRun toTerminal = runProgram("export --project 2 --format svg");
    // Several parts cannot share one output stream, so the run is refused and the message names
    // the option that helps.
    EXPECT_EQ(toTerminal.status, 2);
    EXPECT_NE(toTerminal.err.find("--output"), std::string::npos) << toTerminal.err;
    const CommandRun parts = runProgram("export --project 2 --format svg --output er.svg");
    ASSERT_EQ(parts.status, 0) << parts.err;
    EXPECT_NE(parts.err.find("2 parts"), std::string::npos) << parts.err;
    // The part number goes before the extension: er.svg becomes er-1.svg and er-2.svg. Only the
    // sum is checked, so the split between the two may change as long as no structure is lost.
    EXPECT_EQ(count(readFile((dir.path() / "er-1.svg").string()), "class=\"node\"") +
                  count(readFile((dir.path() / "er-2.svg").string()), "class=\"node\""),
              260u);
}

}  // namespace
}  // namespace zeb::test
