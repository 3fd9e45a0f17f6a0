#pragma once
// The dictionary reports run as the user runs them: a small dictionary in a fresh directory
// (also the current directory), the picker and the destination dialog answered by a script.
//
// Project 1 "Bürgerbüro Grünau" has five structures: "Adressen" (four elements, three keys),
// "Bürger" (one element, two keys), "Gebühren" (three elements, two keys), and "Leer" and
// "Zeiten" without elements or keys; its elements and keys fill more than one page, and its
// long values are cut at their widths. Project 2 follows it in every file and must never
// print; project 3 has one structure and nothing else. A structure of project 0 (no project)
// is what a cancelled picker reports.
#include <string>

#include "support/element_files.h"
#include "reports/report_destination.h"
#include "support/report_script.h"
#include "shell/program.h"

namespace zeb::test {

// Numbered words ("rule1 rule2 ..."), as many as fit in `length` characters.
inline std::string words(const std::string& word, std::size_t length) {
    std::string text;
    for (int i = 1;; ++i) {
        const std::string next = word + std::to_string(i) + " ";
        if (text.size() + next.size() > length) return text;
        text += next;
    }
}

class DictionaryReportFiles : public ElementFiles {
protected:
    void SetUp() override {
        ::unsetenv("ZEBTMP");
        ElementFiles::SetUp();
        setText(ReportDestination, "");
    }
    void TearDown() override {
        ::unsetenv("ZEBTMP");
        ElementFiles::TearDown();
    }

    ProgressClockTickingEveryRecord clock;

    void seedDictionary() {
        seed({{1, "B\x81rgerb\x81ro Gr\x81nau"}, {2, "Nachbarprojekt"}, {3, "Nur eine Struktur"}});
        seedStructures({
            {0, "Verwaist", "A structure without its project", "Table", 1, ""},
            {1, "Adressen", "Postal addresses of the citizens in town", "Table", 1,
             words("narrative", 420)},
            {1, "B\x81rger", "Citizens", "Screen", 1, "Who lives here.\nSecond line of the narrative."},
            {1, "Geb\x81hren", "Fees", "file", 0, ""},
            {1, "Leer", "Nothing in it yet", "local", 1, ""},
            {1, "Zeiten", "", "global", 1, ""},
            {2, "Anlagen", "Assets of the neighbour", "Table", 1, "never printed"},
            {3, "Einzeln", "Alone", "Table", 1, ""},
        });
        seedElements({
            element(1, "Adressen", "CITY", "Name of the city or town where the citizen lives now, in full",
                    " Alphanumeric", "@s30", 30, "Mailing and the yearly statistics of the town", 1,
                    words("rule", 250), words("comment", 400)),
            element(1, "Adressen", "HOUSE_NO", "Number of the house", " Numeric", "@n5", 5, "Mailing", 31, "", ""),
            element(1, "Adressen", "STRA\xE1" "E", "Stra\xE1" "enname wie im Stra\xE1" "enverzeichnis der Gemeinde",
                    " Alphanumeric", "@s40 with a format longer than twenty", 40, "", 36, "Must exist.", ""),
            element(1, "Adressen", "ZIP", "Postal code", " Numeric", "@n05", 5, "", 76, "", "Five digits."),
            element(1, "B\x81rger", "AN_ELEMENT_NAME_OF_FORTY_CHARACTERS_LONG", "", " Date", "@d2", 10, "", 1, "", ""),
            element(1, "Geb\x81hren", "AMOUNT", "Fee in marks", " Currency", "@n10.2", 10.2, "", 1, "", ""),
            element(1, "Geb\x81hren", "FEE_CODE", "", " Lookup", "@s4", 4, "", 11, "", ""),
            element(1, "Geb\x81hren", "PAID_ON", "", " Date", "@d2", 10, "", 15, "", ""),
            element(2, "Anlagen", "ASSET_NO", "never printed", " Numeric", "@n6", 6, "", 1, "", ""),
        });
        seedKeys({
            {0, "Verwaist", "ByNothing", "", "", "", "", ""},
            {1, "Adressen", "ByCity", "Addresses by city, then by the street and the house number of each",
             "CITY", "Ascending", "Key", words("note", 330)},
            {1, "Adressen", "ByStreet", "", "STRA\xE1" "E", "Descending", "Index", ""},
            {1, "Adressen", "ByZip", "", "ZIP", "Ascending", "Key", ""},
            {1, "B\x81rger", "ByBirth", "", "AN_ELEMENT_NAME_OF_FORTY_CHARACTERS_LONG", "Ascending", "Index", ""},
            {1, "B\x81rger", "ByName", "", "NAME", "Ascending", "Key", "Unique."},
            {1, "Geb\x81hren", "ByCode", "", "FEE_CODE", "Ascending", "Key", ""},
            {1, "Geb\x81hren", "ByDate", "", "PAID_ON", "Descending", "Index", ""},
            {2, "Anlagen", "ByAsset", "never printed", "ASSET_NO", "Ascending", "Key", ""},
        });
    }

    static StoredElement element(double project, std::string structure, std::string name, std::string description,
                                 std::string datatype, std::string format, double length, std::string use,
                                 double column, std::string rules, std::string comments) {
        StoredElement e;
        e.project = project;
        e.structure = std::move(structure);
        e.name = std::move(name);
        e.description = std::move(description);
        e.fieldUsed = 1;
        e.datatype = std::move(datatype);
        e.format = std::move(format);
        e.length = length;
        e.use = std::move(use);
        e.column = column;
        e.rules = std::move(rules);
        e.comments = std::move(comments);
        return e;
    }

    // The keys that choose the project on line `line` of the picker (1 = the first).
    void pickLine(int line) {
        for (int i = 1; i < line; ++i) ui->press(key::Down);
        ui->press(key::Enter);
    }

    // Runs `report` for the project on picker line `line` into the file `name` of the current
    // directory and leaves the viewer with Exit; the report as written.
    std::string reportToFile(Procedure report, int line, const std::string& name) {
        pickLine(line);
        chooseFile(*ui, name);
        letRun(*ui, 200);
        ui->press(key::Esc);  // Exit of the viewer
        report();
        EXPECT_TRUE(ui->scriptEmpty());
        EXPECT_TRUE(ui->showed("Viewing: " + name));
        return readFile(dir / name);
    }

    ScopedCurrentDir inDir{dir.path()};
};

}  // namespace zeb::test
