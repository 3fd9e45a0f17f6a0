// The documentation site of a project with 1,000 structures and 50,000 elements, without its
// diagrams, beside `zebdict export --format json` of the same project; and the diagram of a
// project of 200 related tables, laid out and drawn as SVG and as PNG, against a time limit.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "commands/command_line.h"
#include "large_export_project.h"
#include "ratio_reporter.h"

namespace {

constexpr int kDiagramTables = 200;
constexpr int kDiagramColumns = 8;

// Project 3: 200 tables, each with a primary key and a foreign key to one or two tables before
// it, as a schema of a real application relates its tables.
struct BenchData : zeb::bench::ExportData {
    BenchData() {
        OpenFileGuard(ProjectFile());
        clearBuffers(ProjectFile());
        PRO.PROJECT_NO = 3;
        setText(PRO.PROJECT_NAME, "Two hundred related tables");
        ProjectFile().add();
        addTables();
    }

    static std::string table(int t) { return "table_" + std::to_string(t); }

    static void addTables() {
        for (zeb::RecordFile* file : {&StructureFile(), &ElementsFile(), &KeysIndxFile()}) {
            OpenFileGuard(*file);
            file->beginTransaction(5);
        }
        for (int t = 1; t <= kDiagramTables; ++t) {
            clearBuffers(StructureFile());
            STR.PROJECT_NO = 3;
            setText(STR.STRUCTURE, table(t));
            setText(STR.CATEGORY, "Table");
            StructureFile().add();
            for (int c = 1; c <= kDiagramColumns; ++c) {
                clearBuffers(ElementsFile());
                ELE.PROJECT_NO = 3;
                setText(ELE.STRUCTURE, table(t));
                setText(ELE.ELEMENT, c == 1 ? "id" : "column_" + std::to_string(c));
                setText(ELE.DATATYPE, c % 2 ? " Numeric" : " Alphanumeric");
                ELE.LENGTH = c % 2 ? 9 : 40;
                ELE.COLUMN = c;
                setText(ELE.RULES_TEXT, c == 1 ? "NOT NULL" : "");
                ElementsFile().add();
            }
            addKey(t, "pk", "id", "Primary key", "");
            if (t > 1) addKey(t, "up", "column_3", "Foreign key", "REFERENCES " + table(t / 2) + " (id)");
            if (t > 2 && t % 3 == 0) addKey(t, "side", "column_5", "Foreign key", "REFERENCES " + table(t - 1) + " (id)");
        }
        for (zeb::RecordFile* file : {&StructureFile(), &ElementsFile(), &KeysIndxFile()}) file->commit();
    }

    static void addKey(int t, const std::string& name, const std::string& element, const std::string& type,
                       const std::string& comments) {
        clearBuffers(KeysIndxFile());
        KIN.PROJECT_NO = 3;
        setText(KIN.STRUCTURE, table(t));
        setText(KIN.KEY_INDEX_NAME, table(t) + "_" + name);
        setText(KIN.ELEMENT, element);
        setText(KIN.ASC_DESC, "Ascending");
        setText(KIN.TYPE_OF_INDEX, type);
        setText(KIN.COMMENTS, comments);
        KeysIndxFile().add();
    }
};

BenchData& data() {
    static BenchData d;
    return d;
}

void run(benchmark::State& state, std::vector<std::string> words) {
    data();
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    for (auto _ : state) {
        if (zeb::commands::runCommandLine(static_cast<int>(argv.size()), argv.data()).status != 0)
            state.SkipWithError("the command failed");
    }
}

std::string dir() { return data().dir.string(); }

void ExportJson(benchmark::State& state) {
    run(state, {"zebdict", "export", "--project", "1", "--format", "json", "--output", dir() + "/export.json"});
}
void SiteWithoutDiagrams(benchmark::State& state) {
    run(state, {"zebdict", "site", "--project", "1", "--no-diagrams", "--out", dir() + "/site"});
}
void DiagramSvg(benchmark::State& state) {
    run(state, {"zebdict", "export", "--project", "3", "--format", "svg", "--output", dir() + "/er.svg"});
}
void DiagramPng(benchmark::State& state) {
    run(state, {"zebdict", "export", "--project", "3", "--format", "png", "--output", dir() + "/er.png"});
}

constexpr int kRounds = 7;

}  // namespace

int main(int argc, char** argv) {
    // The runs take turns, one each a round, so that the machine's changing load falls on all of
    // them; each goal compares medians.
    for (int r = 0; r < kRounds; ++r)
        for (auto [name, run] : {std::pair{"ExportJson", &ExportJson}, std::pair{"SiteWithoutDiagrams", &SiteWithoutDiagrams},
                                 std::pair{"DiagramSvg", &DiagramSvg}, std::pair{"DiagramPng", &DiagramPng}})
            benchmark::RegisterBenchmark(name, run)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    const std::string oneRun = "/iterations:1/real_time";
    return zeb::bench::runWithComparisons(
        argc, argv,
        {{"site without diagrams / export as JSON", "SiteWithoutDiagrams" + oneRun, "ExportJson" + oneRun, 3.0},
         {"diagram of 200 related tables as SVG", "DiagramSvg" + oneRun, "", 5000},
         {"diagram of 200 related tables as PNG", "DiagramPng" + oneRun, "", 5000}});
}
