// The dictionary reports over files whose keys another tool stored with characters beyond
// code page 437, and over a file that hands a record back: every record is printed once, and
// a record met again stops the report with a message instead of a report without end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "model/files.h"
#include "support/dictionary_report_files.h"
#include "reports/dictionary_reports.h"
#include "support/repeating_file.h"
#include "support/test_storage.h"

namespace zeb::test {
namespace {

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

std::size_t lines(const std::string& text) { return occurrences(text, "\n"); }

class ForeignKeysReport : public DictionaryReportFiles {};

// The first structure and the last, renamed by another tool to names the buffers hold only as
// look-alikes that sort before them: "Adressen–Øst" and "Zeiten–Øst".
TEST_F(ForeignKeysReport, EachRecordWhoseKeyHoldsTextBeyondCodePage437IsPrintedOnce) {
    seedDictionary();
    const struct {
        const char* name;
        void (*report)();
    } reports[] = {{"structures", ReportStructuresByProject},
                   {"elements", ReportElementsByStructure},
                   {"keys", ReportKeysByStructure}};
    std::vector<std::string> before;
    for (const auto& r : reports) before.push_back(reportToFile(r.report, 1, std::string(r.name) + "-before.txt"));

    const std::string dash = "\xE2\x80\x93\xC3\x98st";  // –Øst
    for (const char* file : {"STRUCTURE", "ELEMENTS", "KEYS_INDX"}) {
        RawSql raw(dir.path(), file);
        for (const char* name : {"Adressen", "Zeiten"})
            ASSERT_TRUE(raw.exec(std::string("UPDATE ") + file + " SET STRUCTURE = '" + name + dash +
                                 "' WHERE PROJECT_NO = 1 AND STRUCTURE = '" + name + "'"));
    }
    for (std::size_t i = 0; i < std::size(reports); ++i) {
        SCOPED_TRACE(reports[i].name);
        const std::string after = reportToFile(reports[i].report, 1, std::string(reports[i].name) + ".txt");
        EXPECT_EQ(lines(before[i]), lines(after));
        for (const std::string name : {"Adressen", "Zeiten"})
            EXPECT_EQ(occurrences(before[i], name), occurrences(after, name + dash)) << name;
    }
}

// A driver whose STRUCTURE file hands the structure "Leer" back for ever once it was read.
class RepeatingStructures final : public RecordDriver {
public:
    explicit RepeatingStructures(std::unique_ptr<RecordDriver> inner) : inner_(std::move(inner)) {}
    std::unique_ptr<RecordFile> bind(const RecordLayout& layout, RecordBuffers buffers) override {
        std::unique_ptr<RecordFile> file = inner_->bind(layout, buffers);
        if (layout.fileName != "STRUCTURE") return file;
        return std::make_unique<Owning>(std::move(file));
    }

private:
    struct Holder {
        std::unique_ptr<RecordFile> inner;
    };
    struct Owning : Holder, RepeatingFile {
        explicit Owning(std::unique_ptr<RecordFile> file)
            : Holder{std::move(file)},
              RepeatingFile(*inner, [] { return std::string_view(STR.STRUCTURE, 5) == "Leer "; }) {}
    };
    std::unique_ptr<RecordDriver> inner_;
};

TEST_F(ForeignKeysReport, AFileThatHandsARecordBackStopsTheReportWithAMessage) {
    seedDictionary();
    bindDictionaryFiles(std::make_unique<RepeatingStructures>(testDriver(dir.path())));
    pickLine(1);
    chooseFile(*ui, "structures.txt");
    letRun(*ui, 200);
    ui->press(key::Enter);  // the message's Ok
    ReportStructuresByProject();
    EXPECT_TRUE(ui->scriptEmpty());
    EXPECT_TRUE(ui->showed("Report stopped"));
    EXPECT_TRUE(ui->showed("a second time"));
    EXPECT_FALSE(ui->showed("Viewing: structures.txt"));
    // Printed up to the record handed back, once.
    EXPECT_EQ(1u, occurrences(readFile(dir / "structures.txt"), "Leer"));
}

}  // namespace
}  // namespace zeb::test
