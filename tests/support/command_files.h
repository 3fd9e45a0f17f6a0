#pragma once
// The dictionary files in a fresh directory, bound as the program's files, for the commands:
// a small dictionary to export and check, and running the built program in that directory as
// a user would.
//
// Project 1 "Bestellwesen Grünau" has three structures: "Kunden" (a Table with four elements
// and two keys, texts with "|", line breaks and code page 437 letters), "Order Lines" (a Table
// whose name is not a plain identifier, two elements, one key) and "Suche" (a Screen, one
// element, no key). Project 2 follows it in every file and must never show up; project 3 has
// no structure.
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "support/dictionary_report_files.h"

namespace zeb::test {

struct CommandRun {
    int status = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

class CommandFiles : public DictionaryReportFiles {
protected:
    void SetUp() override {
        ZEB_SQLITE_ONLY("the program runs its command on the SQLite files of its directory");
        DictionaryReportFiles::SetUp();
    }
    void seedSmallDictionary() {
        seed({{1, "Bestellwesen Gr\x81nau"}, {2, "Nachbar"}, {3, "Leer"}});
        seedStructures({
            {1, "Kunden", "Customers | buyers", "Table", 1, "Who buys.\nSecond line."},
            {1, "Order Lines", "Lines of an order", "Table", 0, ""},
            {1, "Suche", "Search screen", " Screen", 1, ""},
            {2, "Anlagen", "never shown", "Table", 1, ""},
        });
        seedElements({
            element(1, "Kunden", "CITY", "City \"quoted\", with comma", " Alphanumeric", "@s30", 30, "Mailing", 31,
                    "Must exist.", "Line one\nline two"),
            element(1, "Kunden", "CUST_NO", "Customer number", " Numeric", "@n6", 6, "", 1, "", ""),
            element(1, "Kunden", "NAME", "Name | pipe", " Alphanumeric", "@s40", 40, "", 7, "", ""),
            element(1, "Kunden", "STRA\xE1" "E", "Stra\xE1" "e", " Alphanumeric", "@s30", 30, "", 61, "", ""),
            element(1, "Order Lines", "LINE NO", "Line number", " Numeric", "@n3", 3, "", 1, "", ""),
            element(1, "Order Lines", "PRICE", "Unit price", " Currency", "@n10.2", 10.25, "", 4, "", ""),
            element(1, "Suche", "PATTERN", "What to look for", " Alphanumeric", "@s20", 20, "", 1, "", ""),
            element(2, "Anlagen", "ASSET_NO", "never shown", " Numeric", "@n6", 6, "", 1, "", ""),
        });
        seedKeys({
            {1, "Kunden", "ByCity", "Customers by city", "CITY", "Ascending", "Index", ""},
            {1, "Kunden", "ByNumber", "", "CUST_NO", "Ascending", "Key", "Unique."},
            {1, "Order Lines", "ByLine", "", "LINE NO", "Descending", "Key", ""},
            {2, "Anlagen", "ByAsset", "never shown", "ASSET_NO", "Ascending", "Key", ""},
        });
    }

    // Runs the built program with `arguments` in the fixture's directory, with the settings
    // `environment` ("NAME=value ..."); both are given to the shell as they stand.
    CommandRun runProgram(const std::string& arguments, const std::string& environment = "") {
        const std::string errFile = (dir / "stderr.txt").string();
        const std::string command = "cd '" + dir.path().string() + "' && " + environment + " '" +
                                    std::string(ZEB_BINARY) + "' " + arguments + " 2>'" + errFile + "'";
        CommandRun r;
        if (FILE* p = ::popen(command.c_str(), "r")) {
            char chunk[4096];
            std::size_t n;
            while ((n = std::fread(chunk, 1, sizeof chunk, p)) > 0) r.out.append(chunk, n);
            const int status = ::pclose(p);
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        r.err = readFile(errFile);
        return r;
    }
};

}  // namespace zeb::test
