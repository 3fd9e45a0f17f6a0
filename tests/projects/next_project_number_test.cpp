// Numbering new projects: a number still used by structures, elements or keys of a deleted
// project is never given out again, so a new project never inherits another one's dictionary.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "projects/next_project_number.h"
#include "support/project_files.h"
#include "projects/update_project.h"
#include "runtime/screen/screen.h"

namespace zeb::test {
namespace {

// Records of STRUCTURE, ELEMENTS or KEYS_INDX carrying the given project numbers, each under a
// structure name of its own (so that the unique keys never clash).
template <class Buffer>
void addDictionaryRecords(RecordDriver& driver, const RecordLayout& layout, const std::vector<double>& projects) {
    Station<Buffer> s{driver, layout};
    // Creating is followed by an open of its own. This happens even for an empty list of projects,
    // so the file exists afterwards, just without records.
    if (s->open(OpenMode::Shared) == Status::FileNotFound) {
        ASSERT_EQ(s->create(), Status::Ok);
        ASSERT_EQ(s->open(OpenMode::Shared), Status::Ok);
    }
    // The index goes into the structure name, so a project number may be repeated: {3, 3} gives
    // "Structure 0" and "Structure 1", both under project 3.
    for (std::size_t i = 0; i < projects.size(); ++i) {
        s.clear();
        s.buf.PROJECT_NO = projects[i];
        setText(s.buf.STRUCTURE, "Structure " + std::to_string(i));
        ASSERT_EQ(s->add(), Status::Ok) << layout.fileName;
    }
    s->close();
}

// The project numbers to put into each of the three files, one record per entry; repeats are
// allowed.
struct Dictionary {
    std::vector<double> structures, elements, keys;
};

class NextNumber : public ProjectFiles {
protected:
    void seedDictionary(const Dictionary& d) {
        addDictionaryRecords<StructureBuffer>(driver, StructureLayout, d.structures);
        addDictionaryRecords<ElementsBuffer>(driver, ElementsLayout, d.elements);
        addDictionaryRecords<KeysIndxBuffer>(driver, KeysIndxLayout, d.keys);
    }
    void seedProjects(const std::vector<double>& numbers) {
        std::vector<std::pair<double, std::string>> projects;
        // The cast keeps the name short: std::to_string of the double 3 would give "3.000000".
        for (double n : numbers) projects.emplace_back(n, "Project " + std::to_string(static_cast<int>(n)));
        seed(projects);
    }
};

// One set of file contents with the number expected from it. The text in what also becomes the
// test's name, so it must differ between cases.
struct NumberCase {
    const char* what;
    std::vector<double> projects;
    Dictionary dictionary;
    double next;
};
// GoogleTest finds this overload by the argument's type and uses it to print the parameter;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.what; }

class NextNumberCases : public NextNumber, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NextNumberCases, IsAboveEveryProjectNumberStillInUse) {
    const NumberCase& c = GetParam();
    seedProjects(c.projects);
    seedDictionary(c.dictionary);
    // The answer is the highest number in any of the four files plus one: projects {2}, structures
    // {5}, elements {7} and keys {6} give 8. With all of them empty it is 1. An empty optional
    // would fail the comparison too.
    EXPECT_EQ(NextProjectNumber(), std::optional<double>{c.next});
    EXPECT_TRUE(ui->waits().empty());  // no message
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NextNumberCases,
    ::testing::Values(
        NumberCase{"empty files", {}, {}, 1},
        NumberCase{"projects only", {1, 2, 4}, {}, 5},
        NumberCase{"structures of the deleted highest project", {1, 2}, {{1, 3, 3}, {}, {}}, 4},
        NumberCase{"elements alone", {1}, {{}, {6}, {}}, 7},
        NumberCase{"keys alone", {1}, {{}, {}, {9}}, 10},
        NumberCase{"projects above their dictionary", {1, 2, 8}, {{2}, {2}, {2}}, 9},
        NumberCase{"the highest of all four files", {2}, {{5}, {7}, {6}}, 8},
        NumberCase{"a dictionary without any project", {}, {{2}, {}, {}}, 3}),
    [](const ::testing::TestParamInfo<NumberCase>& info) {
        // Test names may hold only letters, digits and underscores, so "empty files" becomes
        // "empty_files". The cast is needed because std::isalnum is undefined for negative char
        // values.
        std::string name;
        for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST_F(NextNumber, DeletingTheHighestProjectDoesNotHandItsDictionaryToTheNextProject) {
    seedProjects({1, 2, 3});
    seedDictionary({{3}, {3}, {3}});
    loadProject(3);
    // The form takes its task from the last key: Delete here removes the loaded project once Enter
    // confirms, and Insert further down starts an add.
    screen().setLastKey(key::Delete);
    ui->press(key::Enter);
    UpdateProject();
    ASSERT_EQ(numbers(), (std::vector<double>{1, 2}));

    clearBuffers(ProjectFile());
    screen().setLastKey(key::Insert);
    ui->type("New").press(key::Enter);
    UpdateProject();
    // Counting the projects alone would give 3 again, the number that the three dictionary records
    // still carry.
    EXPECT_EQ(numbers(), (std::vector<double>{1, 2, 4}));
    EXPECT_EQ(stored().back().name, "New");
}

TEST_F(NextNumber, LeavesTheBuffersOfTheOtherFilesAsTheyWere) {
    // The 4 stands only in the dictionary files, so the result 5 shows that they really were read
    // while the buffers stayed untouched.
    seedDictionary({{4}, {4}, {4}});
    setText(STR.STRUCTURE, "Picked structure");
    setText(STR.NARRATIVE, "its narrative");
    STR.PROJECT_NO = 2;
    setText(ELE.ELEMENT, "Picked element");
    setText(KIN.KEY_INDEX_NAME, "Picked key");
    const StructureBuffer structure = STR;
    const ElementsBuffer element = ELE;
    const KeysIndxBuffer keyIndex = KIN;

    EXPECT_EQ(NextProjectNumber(), std::optional<double>{5});
    // Compares whole buffers byte by byte, so a change in any field is noticed, not just in those
    // set above.
    EXPECT_EQ(std::memcmp(&STR, &structure, sizeof STR), 0);
    EXPECT_EQ(std::memcmp(&ELE, &element, sizeof ELE), 0);
    EXPECT_EQ(std::memcmp(&KIN, &keyIndex, sizeof KIN), 0);
}

TEST_F(NextNumber, AFileThatCannotBeReadStopsTheAddWithTheReadMessage) {
    ZEB_SQLITE_ONLY("drops the table in the SQLite file");
    seedProjects({1});
    seedDictionary({{1}, {}, {}});
    OpenFileGuard(StructureFile());
    {
        // The block closes this direct connection before the form is run.
        RawDb raw{dir / "STRUCTURE.db"};
        ASSERT_EQ(raw.exec("DROP TABLE STRUCTURE"), SQLITE_OK) << sqlite3_errmsg(raw.get());
    }
    clearBuffers(ProjectFile());
    screen().setLastKey(key::Insert);
    ui->then([&] {
          // rowOf gives 0 for a text that is not on the screen, so 0 means absent here and any
          // other value means shown.
          EXPECT_EQ(ui->lastWait().rowOf("Project Entry Screen"), 0);  // the form never opens
          EXPECT_NE(ui->lastWait().rowOf("Unable to READ keyed record"), 0);
          EXPECT_NE(ui->lastWait().rowOf("Cannot continue update...."), 0);
          EXPECT_NE(ui->lastWait().rowOf("Error: "), 0);
      })
        .press(key::Enter);
    UpdateProject();
    EXPECT_EQ(numbers(), (std::vector<double>{1}));  // nothing reserved
}

}  // namespace
}  // namespace zeb::test
