/*
 * Prints small page layouts to a temporary file and compares the bytes read back after close with
 * the expected text, then checks text wrapping on its own. Field items point at variables of the
 * test, so changing a variable and printing the same section again gives the next record. The
 * calls run in the order open, print, close, and each returns a status. Sections are numbered from
 * 1 in list order, headers and footers included, although those two print by themselves.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/report_fixture.h"
#include "runtime/core/date.h"
#include "runtime/reports/report.h"
#include "runtime/reports/text_block.h"
#include "support/temp_dir.h"

namespace zeb {
namespace {

using test::pagesOf;
using test::readBytes;

// A project as the list of projects prints it.
struct Project {
    double number = 0;
    char name[60];
    std::int32_t started = 0;
    std::int32_t completed = 0;
    char milestone[40];
    char comments[3120];

    // Layout fields refer to these members, so calling this again between prints changes what an
    // already built Report prints. A date of 0 means no date and prints blank.
    void set(double no, std::string_view projectName, std::int32_t start, std::string_view miles, std::string_view text) {
        number = no;
        assignString(reinterpret_cast<std::byte*>(name), sizeof name, projectName);
        started = start;
        completed = 0;
        assignString(reinterpret_cast<std::byte*>(milestone), sizeof milestone, miles);
        assignString(reinterpret_cast<std::byte*>(comments), sizeof comments, text);
    }
};

// Section 1 is the header and section 2 the detail that tests print. The fields read p at print
// time, so p must outlive the Report and stay where it is.
ReportLayout projectListLayout(Project& p) {
    ReportLayout layout;
    layout.pageLength = 59;
    layout.pageWidth = 80;
    layout.sections.push_back({SectionRole::Header, 3,
                               {textItem(1, 1, std::string(30, ' ') + "COUNTY OF VORNEMARKEN"),
                                textItem(2, 1, std::string(27, ' ') + "SOFTWARE DEVELPOMENT SYSTEM")}});
    layout.sections.push_back({SectionRole::Detail, 18,
                               {textItem(1, 1, "PROJECT NO:"),
                                fieldItem(1, 12, realField(p.number), "@n5"),
                                fieldItem(1, 18, stringField(p.name)),
                                textItem(3, 1, "START DATE:"),
                                fieldItem(3, 12, dateField(p.started), "@d2"),
                                textItem(3, 22, std::string(17, ' ') + "END DATE:"),
                                fieldItem(3, 48, dateField(p.completed), "@d2"),
                                textItem(5, 1, "CURRENT MILESTONE:"),
                                fieldItem(5, 19, stringField(p.milestone)),
                                textItem(7, 1, "COMMENTS:"),
                                textBlockItem(8, 1, stringField(p.comments), 10, 78)}});
    return layout;
}

class ReportLayoutTest : public ::testing::Test {
protected:
    std::string path(const char* name = "report.txt") { return (dir_ / name).string(); }
    test::TempDir dir_;
    // Neither counter starts at 0, so the checks after open prove that open itself resets them.
    std::int16_t page_ = -1;
    std::uint8_t line_ = 99;
};

// The header's empty third line is written because the detail follows it. The detail's empty lines
// after the comment are not, as nothing more is printed.
TEST_F(ReportLayoutTest, ProjectListDetailUnderItsPageHeader) {
    Project p;
    p.set(7, "Payroll", *dayNumber(1994, 3, 15), "Design", "Pay the staff on time every month.");
    Report report(projectListLayout(p));
    ASSERT_EQ(report.open(path()), Status::Ok);
    ASSERT_EQ(report.print(2), Status::Ok);
    ASSERT_EQ(report.close(), Status::Ok);
    EXPECT_EQ(readBytes(path()),
              "                              COUNTY OF VORNEMARKEN\n"
              "                           SOFTWARE DEVELPOMENT SYSTEM\n"
              "\n"
              "PROJECT NO:    7 Payroll\n"
              "\n"
              "START DATE:03/15/1994                 END DATE:\n"
              "\n"
              "CURRENT MILESTONE:Design\n"
              "\n"
              "COMMENTS:\n"
              "Pay the staff on time every month.\n");
}

TEST_F(ReportLayoutTest, FiftyNineLinePagesEachUnderTheHeaderWithFormFeedsBetween) {
    Project p;
    Report report(projectListLayout(p));
    // The counters are bound before open, which sets both to 0. The page becomes 1 only with the
    // first print.
    report.bindPageCounter(&page_);
    report.bindLineCounter(&line_);
    ASSERT_EQ(report.open(path()), Status::Ok);
    EXPECT_EQ(page_, 0);
    EXPECT_EQ(line_, 0);
    const std::vector<std::pair<int, int>> counters{{1, 21}, {1, 39}, {1, 57}, {2, 21}, {2, 39}, {2, 57}, {3, 21}};
    for (std::size_t i = 0; i < counters.size(); ++i) {
        p.set(static_cast<double>(i + 1), "P" + std::to_string(i + 1), 0, "", "");
        ASSERT_EQ(report.print(2), Status::Ok);
        // Widening to int makes line_ show as a number instead of a character when the check
        // fails.
        EXPECT_EQ(std::make_pair(int{page_}, int{line_}), counters[i]) << "after project " << i + 1;
    }
    ASSERT_EQ(report.close(), Status::Ok);

    const auto pages = pagesOf(readBytes(path()));
    ASSERT_EQ(pages.size(), 3u);  // no form feed after the last page
    const std::vector<std::vector<std::string>> numbers{{"1", "2", "3"}, {"4", "5", "6"}, {"7"}};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // Searching backwards from position 0 can match only at the start of the page.
        EXPECT_EQ(pages[i].rfind("                              COUNTY OF VORNEMARKEN\n", 0), 0u) << "page " << i + 1;
        EXPECT_LE(std::count(pages[i].begin(), pages[i].end(), '\n'), 59) << "page " << i + 1;
        for (const auto& n : numbers[i]) {
            EXPECT_NE(pages[i].find("PROJECT NO:    " + n + " P" + n + "\n"), std::string::npos) << "page " << i + 1;
        }
    }
    // Each section keeps its 18 lines: the second project starts 18 lines after the first.
    const std::string& first = pages[0];
    const auto one = first.find("PROJECT NO:    1");
    const auto two = first.find("PROJECT NO:    2");
    EXPECT_EQ(std::count(first.begin() + one, first.begin() + two, '\n'), 18);
}

// The block holds 10 lines of 78 columns, 780 characters. The memo has no blank to wrap at, so its
// rows are full, and the two marks sit on either side of the limit: index 779 is the last column
// of row 10.
TEST_F(ReportLayoutTest, CommentsMemoPrintsAtMost780Characters) {
    Project p;
    std::string memo(3120, 'x');
    memo[779] = 'L';  // the last one printed
    memo[780] = 'N';
    p.set(1, "Long", 0, "", memo);
    Report report(projectListLayout(p));
    ASSERT_EQ(report.open(path()), Status::Ok);
    ASSERT_EQ(report.print(2), Status::Ok);
    ASSERT_EQ(report.close(), Status::Ok);
    const std::string text = readBytes(path());
    const auto block = text.find("COMMENTS:\n") + 10;
    const std::string row = std::string(78, 'x') + "\n";
    std::string expected;
    for (int i = 0; i < 9; ++i) expected += row;
    expected += std::string(77, 'x') + "L\n";
    EXPECT_EQ(text.substr(block), expected);
}

// A page of 10 lines: a 2-line header, 3-line details.
ReportLayout smallLayout(char (&value)[8], int footerHeight = 0) {
    ReportLayout layout;
    layout.pageLength = 10;
    layout.pageWidth = 20;
    layout.sections.push_back({SectionRole::Header, 2, {textItem(1, 1, "HEAD")}});
    layout.sections.push_back({SectionRole::Detail, 3, {textItem(1, 1, "item"), fieldItem(1, 6, stringField(value)), textItem(3, 1, "end")}});
    if (footerHeight > 0) layout.sections.push_back({SectionRole::Footer, footerHeight, {textItem(1, 3, "foot")}});
    // Height 0 without items still takes one line when printed.
    layout.sections.push_back({SectionRole::Detail, 0, {}});  // a separator without items
    return layout;
}

TEST_F(ReportLayoutTest, SectionThatDoesNotFitStartsTheNextPage) {
    char value[8];
    Report report(smallLayout(value));
    report.bindPageCounter(&page_);
    report.bindLineCounter(&line_);
    ASSERT_EQ(report.open(path()), Status::Ok);
    for (const char* v : {"a", "b", "c"}) {
        assignString(reinterpret_cast<std::byte*>(value), sizeof value, v);
        ASSERT_EQ(report.print(2), Status::Ok);
    }
    EXPECT_EQ(page_, 2);
    EXPECT_EQ(line_, 5);
    ASSERT_EQ(report.print(3), Status::Ok);  // the separator: one empty line
    EXPECT_EQ(line_, 6);
    ASSERT_EQ(report.close(), Status::Ok);
    EXPECT_EQ(readBytes(path()),
              "HEAD\n\nitem a\n\nend\nitem b\n\nend\n\f"
              "HEAD\n\nitem c\n\nend\n");
}

TEST_F(ReportLayoutTest, FooterEndsEveryPageTheLastOneIncluded) {
    char value[8];
    Report report(smallLayout(value, 1));
    ASSERT_EQ(report.open(path()), Status::Ok);
    for (const char* v : {"a", "b", "c"}) {
        assignString(reinterpret_cast<std::byte*>(value), sizeof value, v);
        ASSERT_EQ(report.print(2), Status::Ok);
    }
    ASSERT_EQ(report.close(), Status::Ok);
    EXPECT_EQ(readBytes(path()),
              "HEAD\n\nitem a\n\nend\nitem b\n\nend\n\n  foot\n\f"
              "HEAD\n\nitem c\n\nend\n\n\n\n\n  foot\n");
}

// The viewer's print layout, on pages of 4 lines: one line per detail, a form feed as the
// footer.
ReportLayout viewerLayout(char (&value)[8]) {
    ReportLayout layout;
    layout.pageLength = 4;
    layout.sections.push_back({SectionRole::Detail, 1, {fieldItem(1, 1, stringField(value))}});
    layout.sections.push_back({SectionRole::Footer, 1, {formFeedItem(1, 1)}});
    return layout;
}

// One of the 4 lines belongs to the footer, so three details fill a page. The footer's form feed
// replaces the one otherwise put between pages. An empty value still takes its line, but the short
// last page is not padded before its form feed.
TEST_F(ReportLayoutTest, FooterFormFeedIsTheOnlyOneBetweenPages) {
    char value[8];
    Report report(viewerLayout(value));
    ASSERT_EQ(report.open(path()), Status::Ok);
    for (const char* v : {"l1", "", "l3", "l4", "l5"}) {
        assignString(reinterpret_cast<std::byte*>(value), sizeof value, v);
        ASSERT_EQ(report.print(1), Status::Ok);
    }
    ASSERT_EQ(report.close(), Status::Ok);
    EXPECT_EQ(readBytes(path()), "l1\n\nl3\n\fl4\nl5\n\f");
}

// The viewer prints a form feed of its file this way: the page ends there, and the next one
// counts its lines afresh.
TEST_F(ReportLayoutTest, BreakPageEndsThePageThereAndFeedsNoEmptyPage) {
    char value[8];
    Report report(viewerLayout(value));
    ASSERT_EQ(report.open(path()), Status::Ok);
    report.breakPage();  // before the first line: nothing to end
    // ASSERT_EQ returns from this lambda only, so a failed print does not end the test.
    auto print = [&](const char* v) {
        assignString(reinterpret_cast<std::byte*>(value), sizeof value, v);
        ASSERT_EQ(report.print(1), Status::Ok);
    };
    print("l1");
    report.breakPage();
    report.breakPage();  // twice is one break
    for (const char* v : {"l2", "l3", "l4", "l5"}) print(v);
    report.breakPage();  // followed by nothing: no empty page
    ASSERT_EQ(report.close(), Status::Ok);
    EXPECT_EQ(readBytes(path()), "l1\n\fl2\nl3\nl4\n\fl5\n\f");
}

// open creates the file, but header and footer wait for a first printed section. Without one,
// close adds neither.
TEST_F(ReportLayoutTest, EmptyReportWritesNothing) {
    char value[8];
    Report report(smallLayout(value, 1));
    ASSERT_EQ(report.open(path()), Status::Ok);
    ASSERT_EQ(report.close(), Status::Ok);
    EXPECT_TRUE(std::filesystem::exists(path()));
    EXPECT_EQ(readBytes(path()), "");
}

// The header leaves three of 4 lines, so the 5-line detail is split and continues under a repeated
// header. Moving it whole to a new page would not help, as it fits on none.
TEST_F(ReportLayoutTest, SectionTallerThanAPageGoesOnOverTheNext) {
    ReportLayout layout;
    layout.pageLength = 4;
    layout.sections.push_back({SectionRole::Header, 1, {textItem(1, 1, "H")}});
    std::vector<ReportItem> items;
    for (int i = 1; i <= 5; ++i) items.push_back(textItem(i, 1, std::to_string(i)));
    layout.sections.push_back({SectionRole::Detail, 5, items});
    Report report(layout);
    ASSERT_EQ(report.open(path()), Status::Ok);
    ASSERT_EQ(report.print(2), Status::Ok);
    ASSERT_EQ(report.close(), Status::Ok);
    EXPECT_EQ(readBytes(path()), "H\n1\n2\n3\n\fH\n4\n5\n");
}

// The escape byte prints as a blank and takes a column. The first field is cut to 4 characters,
// the second starts at column 6 and gets 7 before the page width of 12 ends it, and the text at
// column 14 is dropped.
TEST_F(ReportLayoutTest, PrintedTextIsCutAtWidthsAndThePageAndKeepsNoControls) {
    char name[12];
    // The literal is split because the letters C to F are hex digits and would be read as part of
    // the escape.
    assignString(reinterpret_cast<std::byte*>(name), sizeof name, "AB\x1b" "CDEFGHIJ");
    ReportLayout layout;
    layout.pageWidth = 12;
    layout.sections.push_back({SectionRole::Detail, 1,
                               {fieldItem(1, 1, stringField(name), "", 4), fieldItem(1, 6, stringField(name)),
                                textItem(1, 14, "beyond the page")}});
    Report report(layout);
    ASSERT_EQ(report.open(path()), Status::Ok);
    ASSERT_EQ(report.print(1), Status::Ok);
    ASSERT_EQ(report.close(), Status::Ok);
    EXPECT_EQ(readBytes(path()), "AB C AB CDEF\n");
}

// A buffer holds one byte per character, while the file gets UTF-8, so these 3 bytes print as 5
// before the line break.
TEST_F(ReportLayoutTest, FilesGetUtf8) {
    char name[4];
    assignString(reinterpret_cast<std::byte*>(name), sizeof name, "\x82t\x82");  // code page 437 e-acute
    ReportLayout layout;
    layout.sections.push_back({SectionRole::Detail, 1, {fieldItem(1, 1, stringField(name))}});
    Report report(layout);
    ASSERT_EQ(report.open(path()), Status::Ok);
    ASSERT_EQ(report.print(1), Status::Ok);
    ASSERT_EQ(report.close(), Status::Ok);
    EXPECT_EQ(readBytes(path()), "\xc3\xa9t\xc3\xa9\n");
}

// A field another tool stored with characters code page 437 lacks prints as stored on a file
// (UTF-8): in a field cut to its width by characters, and in a text block wrapped as the buffer's
// text would be. A byte that is no UTF-8 prints as '?'. A field with no stored text prints
// from the buffer.
TEST_F(ReportLayoutTest, TextsStoredBeyondCodePage437PrintAsStoredOnAFile) {
    Project p;
    // The buffers get plain ASCII spellings, so text taken from the wrong source shows up in the
    // comparison.
    p.set(7, "Oresund - ?", 0, "Milestone", "Aero\nnaive ? ?");
    const std::string name = "\xC3\x98resund \xE2\x80\x93 \xE2\x82\xAC";                 // Øresund – €
    const std::string comments = "\xC3\x86r\xC3\xB8\nna\xC3\xAFve \xE2\x98\xBA \xE6\x97\xA5\xFF";  // Ærø, naïve ☺ 日 and a bad byte
    ReportLayout layout = projectListLayout(p);
    layout.sections[1].items.push_back(fieldItem(9, 40, stringField(p.name), "", 9));  // cut after "Øresund –"
    Report report(layout);
    // Fields are recognised by the address they point to, so both items on p.name get the same
    // stored text. An empty lookup means the field has none. The lookups return views, so name and
    // comments must live until printing is done.
    report.setStoredTextSource([&](const FieldRef& f) -> Report::StoredTextLookup {
        if (f.data == reinterpret_cast<std::byte*>(p.name)) return [&] { return std::optional<std::string_view>(name); };
        if (f.data == reinterpret_cast<std::byte*>(p.comments)) return [&] { return std::optional<std::string_view>(comments); };
        return {};
    });
    ASSERT_EQ(report.open(path()), Status::Ok);
    ASSERT_EQ(report.print(2), Status::Ok);
    ASSERT_EQ(report.close(), Status::Ok);
    const std::string out = readBytes(path());
    EXPECT_NE(out.find("PROJECT NO:    7 " + name + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("CURRENT MILESTONE:Milestone\n"), std::string::npos) << out;
    EXPECT_NE(out.find("COMMENTS:\n\xC3\x86r\xC3\xB8\n"), std::string::npos) << out;
    // The row from the comments is 10 characters long, and 29 blanks bring it to column 39, so the
    // name starts at 40. This holds only when columns count characters, not UTF-8 bytes.
    EXPECT_NE(out.find("\nna\xC3\xAFve \xE2\x98\xBA \xE6\x97\xA5?" + std::string(29, ' ') + "\xC3\x98resund \xE2\x80\x93\n"),
              std::string::npos)
        << out;
}

// Stored texts of two fields on one line, the later item laid out left of the earlier one: each
// character prints where its field put it.
TEST_F(ReportLayoutTest, StoredTextsOfFieldsLaidOutRightToLeftPrintInTheirPlaces) {
    char left[12];
    char right[12];
    assignString(reinterpret_cast<std::byte*>(left), sizeof left, "Oresund -");
    assignString(reinterpret_cast<std::byte*>(right), sizeof right, "\"quoted\"");
    const std::string leftStored = "\xC3\x98resund \xE2\x80\x93";         // Øresund –
    const std::string rightStored = "\xE2\x80\x9Cquoted\xE2\x80\x9D";    // “quoted”
    ReportLayout layout;
    // The left text is 9 characters in 12 bytes. Columns 10 to 19 stay blank, the 10 spaces
    // expected below, and the right text starts at 20.
    layout.sections.push_back(
        {SectionRole::Detail, 1, {fieldItem(1, 20, stringField(right)), fieldItem(1, 1, stringField(left))}});
    Report report(layout);
    report.setStoredTextSource([&](const FieldRef& f) -> Report::StoredTextLookup {
        const std::string& stored = f.data == reinterpret_cast<std::byte*>(left) ? leftStored : rightStored;
        return [&stored] { return std::optional<std::string_view>(stored); };
    });
    ASSERT_EQ(report.open(path()), Status::Ok);
    ASSERT_EQ(report.print(1), Status::Ok);
    ASSERT_EQ(report.close(), Status::Ok);
    EXPECT_EQ(readBytes(path()), leftStored + std::string(10, ' ') + rightStored + "\n");
}

// open is what refuses a faulty layout, and the report then stays closed. With a valid layout,
// refused print requests leave the report open and write nothing, not even the header.
TEST_F(ReportLayoutTest, FaultyLayoutsAndRequestsAreRefused) {
    char value[8];
    double number = 0;
    struct Case {
        const char* what;
        ReportLayout layout;
    };
    std::vector<Case> cases;
    cases.push_back({"bad picture", {59, 80, {{SectionRole::Detail, 1, {fieldItem(1, 1, realField(number), "@q9")}}}}});
    cases.push_back({"number without picture", {59, 80, {{SectionRole::Detail, 1, {fieldItem(1, 1, realField(number))}}}}});
    // Page length and header height are both 3, so no line remains for a detail.
    cases.push_back({"header fills the page", {3, 80, {{SectionRole::Header, 3, {}}, {SectionRole::Detail, 1, {}}}}});
    cases.push_back({"two headers", {59, 80, {{SectionRole::Header, 1, {}}, {SectionRole::Header, 1, {}}}}});
    cases.push_back({"column 0", {59, 80, {{SectionRole::Detail, 1, {textItem(1, 0, "x")}}}}});
    for (auto& c : cases) {
        Report report(c.layout);
        EXPECT_EQ(report.open(path()), Status::InvalidRequest) << c.what;
        EXPECT_FALSE(report.isOpen()) << c.what;
    }

    Report report(smallLayout(value, 1));
    ASSERT_EQ(report.print(2), Status::InvalidRequest);  // not open
    ASSERT_EQ(report.open(path()), Status::Ok);
    EXPECT_EQ(report.print(1), Status::InvalidRequest);  // the header prints by itself
    EXPECT_EQ(report.print(3), Status::InvalidRequest);  // the footer too
    EXPECT_EQ(report.print(9), Status::InvalidRequest);
    EXPECT_EQ(report.close(), Status::Ok);
    EXPECT_EQ(readBytes(path()), "");
}

// The current directory is the empty test directory here, so a file made from a blank name would
// land in it and fail the last check.
TEST_F(ReportLayoutTest, EmptyDeviceNameIsRefusedAndNothingWritten) {
    test::ScopedCurrentDir here(dir_.path());
    char value[8];
    for (const char* name : {"", "     "}) {
        Report report(smallLayout(value));
        EXPECT_EQ(report.open(name), Status::InvalidRequest);
        EXPECT_NE(errorText().find("no destination"), std::string::npos) << errorText();
        EXPECT_FALSE(report.isOpen());
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

struct WrapCase {
    const char* what;
    std::string text;
    std::size_t lines, columns;
    std::vector<std::string> expected;
};

// A row breaks at a blank and drops the blanks around the break; a longer word is cut at the
// width. CR LF is one break, and two breaks in a row keep an empty line, yet blanks alone give no
// rows. With 2 lines of 3 columns, 6 of the 8 characters are used and yy is lost. Some literals
// are split so that a letter is not read as part of the hex escape before it.
TEST(TextBlock, WrapsAtBlanksCutsLongWordsAndKeepsToItsLines) {
    const std::vector<WrapCase> cases{
        {"short text", "one two", 3, 10, {"one two"}},
        {"wrap at the last blank", "the quick brown fox", 3, 10, {"the quick", "brown fox"}},
        {"blank right after a full line", "abcdefghij klm", 3, 10, {"abcdefghij", "klm"}},
        {"word longer than a line is cut", "abcdefghijklmnop qr", 3, 10, {"abcdefghij", "klmnop qr"}},
        {"blanks between words go at a break", "aaaa     bbbbbbbb", 3, 8, {"aaaa", "bbbbbbbb"}},
        {"lines that do not fit are dropped", "a bb cc", 2, 3, {"a", "bb"}},
        {"line breaks start new lines", "one\r\ntwo\n\nfour", 5, 10, {"one", "two", "", "four"}},
        {"controls become blanks", "a\tb\x0c" "c", 1, 10, {"a b c"}},
        {"escape and delete become blanks, high bytes stay", "a\x1b" "b\x7f" "c\x82", 1, 10, {"a b c\x82"}},
        {"only lines*columns characters count", std::string(6, 'x') + "yy", 2, 3, {"xxx", "xxx"}},
        {"blank text", std::string(20, ' '), 3, 10, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(wrapTextBlock(c.text, c.lines, c.columns), c.expected) << c.what;
}

}  // namespace
}  // namespace zeb
