// The documentation site as a reader's browser shows it: headless Chromium opens the pages from
// the file system, runs their scripts and draws them. Skipped, saying so, where Chromium is not
// installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "support/site_files.h"

namespace zeb::test {
namespace {

namespace fs = std::filesystem;

// The Chromium on PATH, or the one ZEB_CHROMIUM names.
std::string chromium() {
    if (const char* named = std::getenv("ZEB_CHROMIUM"); named && *named) return named;
    for (const char* name : {"chromium", "chromium-browser", "google-chrome"})
        if (std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0) return name;
    return "";
}

struct BrowserRun {
    std::string dom;      // the page after its scripts ran
    std::string console;  // every line the page wrote to the console (errors included)
};

class SiteInBrowser : public SiteFiles {
protected:
    void SetUp() override {
        SiteFiles::SetUp();
        browser_ = chromium();
        if (browser_.empty()) GTEST_SKIP() << "Chromium is not installed: the browser tests of the site skipped";
        seedShop();
        const CommandRun r = runProgram("site --out site");
        ASSERT_EQ(r.status, 0) << r.err;
    }

    // Chromium without a network, a profile or a window. Its sandbox needs a user other than
    // root, so only a test run as root does without it.
    std::string browser(const std::string& what) const {
        return "'" + browser_ + "' --headless --disable-gpu --no-first-run --disable-background-networking "
               "--disable-component-update --disable-sync --disable-extensions " +
               std::string(::geteuid() == 0 ? "--no-sandbox " : "") + "--user-data-dir='" +
               (dir.path() / "profile").string() + "' " + what;
    }

    std::string url(const std::string& page) const { return "file://" + (dir.path() / "site" / page).string(); }

    BrowserRun open(const std::string& page) {
        const std::string out = (dir.path() / "dom.html").string(), err = (dir.path() / "browser.txt").string();
        const int status = std::system((browser("--enable-logging=stderr --v=0 --dump-dom '" + url(page) + "'") +
                                        " >'" + out + "' 2>'" + err + "'").c_str());
        EXPECT_EQ(status, 0) << readFile(err);
        BrowserRun run{readFile(out), ""};
        std::istringstream lines(readFile(err));
        for (std::string line; std::getline(lines, line);)
            if (line.find(":CONSOLE") != std::string::npos) run.console += line + "\n";
        return run;
    }

    std::string browser_;
};

TEST_F(SiteInBrowser, PagesLoadWithoutAConsoleMessage) {
    for (const char* page : {"index.html", "library.html", "p1/index.html", "p1/customers.html", "p1/order_lines.html",
                             "p2/index.html"}) {
        SCOPED_TRACE(page);
        const BrowserRun run = open(page);
        EXPECT_EQ(run.console, "");
        EXPECT_NE(run.dom.find("<h1>"), std::string::npos);
    }
}

TEST_F(SiteInBrowser, TheConsoleCheckSeesAnError) {
    // The check above would pass on a browser that reported nothing: a page with a fault shows it is heard.
    std::ofstream(dir.path() / "site" / "broken.js") << "notDefinedAnywhere();\n";
    std::ofstream(dir.path() / "site" / "broken.html") << "<!DOCTYPE html><p>x</p><script src=\"broken.js\"></script>";
    EXPECT_NE(open("broken.html").console.find("notDefinedAnywhere"), std::string::npos);
}

TEST_F(SiteInBrowser, TheSearchFindsAnElementAndLeadsToItsStructure) {
    const BrowserRun run = open("p1/customers.html?q=customer_i");
    EXPECT_EQ(run.console, "");
    EXPECT_NE(run.dom.find("<li><a href=\"../p1/orders.html#elements\">customer_id</a>"), std::string::npos) << run.dom;
    EXPECT_NE(run.dom.find("1 found."), std::string::npos);
    const BrowserRun nothing = open("index.html?q=nothing-like-this");
    EXPECT_NE(nothing.dom.find("Nothing found."), std::string::npos);
}

TEST_F(SiteInBrowser, TheDiagramIsDrawnWithANodePerStructureAndAnEdgePerRelationship) {
    const BrowserRun run = open("p1/index.html");
    EXPECT_EQ(count(run.dom, "class=\"node\""), 5u);
    EXPECT_EQ(count(run.dom, "class=\"edge\""), 2u);
    EXPECT_NE(run.dom.find("<figcaption>"), std::string::npos);
    // The links in the drawing lead to the structures' pages.
    EXPECT_NE(run.dom.find("xlink:href=\"customers.html\""), std::string::npos);
    // A screenshot of the project page for the test log, beside the test program.
    const fs::path shot = fs::path(ZEB_BINARY).parent_path() / "site-project-page.png";
    const int status = std::system((browser("--window-size=1280,1000 --screenshot='" + shot.string() + "' '" +
                                            url("p1/index.html") + "'") + " >/dev/null 2>&1").c_str());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readFile(shot.string()).substr(0, 4), "\x89PNG");
    std::printf("screenshot of the project page: %s\n", shot.c_str());
}

}  // namespace
}  // namespace zeb::test
