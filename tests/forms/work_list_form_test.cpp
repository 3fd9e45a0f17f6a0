// The work list in memory, and the work-list form when the list cannot hold every child.
#include <gtest/gtest.h>

#include "model/work_list.h"
#include "forms/work_list_form.h"
#include "support/station.h"
#include "runtime/screen/screen.h"
#include "support/dictionary_files.h"

namespace zeb::test {
namespace {

// A structure record in buffers of its own.
struct Child {
    StructureBuffer buf{};
    explicit Child(double project, std::string_view name, std::string_view narrative = "") {
        clearRecord(StructureLayout, buffersOf(buf).record);
        clearMemo(buffersOf(buf).memo);
        buf.PROJECT_NO = project;
        setText(buf.STRUCTURE, name);
        setText(buf.NARRATIVE, narrative);
    }
    RecordBuffers buffers() { return buffersOf(buf); }
};

std::vector<std::string> lines(WorkList& list) {
    std::vector<std::string> out;
    for (int n = 1; n <= list.count(); ++n) out.push_back(trimmed(list.line(n)));
    return out;
}

TEST(WorkListOrder, ChildrenFollowTheKeyWithNumbersByValueAndHeadingsStayFirst) {
    WorkList list(StructureLayout, STR_STRUCTURE_KEY, 20);
    ASSERT_EQ(list.addHeading("heading"), Status::Ok);
    // As bytes, the double 10.0 sorts below 2.0; as numbers it does not. A child with an empty
    // key still sorts after the heading.
    for (auto [project, name] : std::vector<std::pair<double, const char*>>{{10, "b"}, {2, "z"}, {2, "a"}, {0, ""}}) {
        Child c(project, name);
        ASSERT_EQ(list.add(std::to_string(static_cast<int>(project)) + name, c.buffers(), ""), Status::Ok);
    }
    EXPECT_EQ(lines(list), (std::vector<std::string>{"heading", "0", "2a", "2z", "10b"}));
    EXPECT_EQ(list.firstChild(), 2u);
}

TEST(WorkListOrder, APutBackMovesTheChildToItsNewPlaceAndKeepsItsPosition) {
    WorkList list(StructureLayout, STR_STRUCTURE_KEY, 20);
    list.addHeading("h");
    for (const char* name : {"a", "m", "z"}) {
        Child c(1, name);
        list.add(name, c.buffers(), std::string("pos-") + name);
    }
    Child read(0, "");
    ASSERT_EQ(list.read(2, read.buffers()), Status::Ok);  // "a"
    Child renamed(1, "q");
    ASSERT_EQ(list.putBack("q", renamed.buffers()), Status::Ok);
    EXPECT_EQ(lines(list), (std::vector<std::string>{"h", "m", "q", "z"}));
    EXPECT_EQ(list.current(), 3u);
    EXPECT_EQ(list.position(3), "pos-a");
    // Headings are never read, changed or removed as children.
    EXPECT_EQ(list.read(1, read.buffers()), Status::NoRecord);
    ASSERT_EQ(list.removeCurrent(), Status::Ok);
    EXPECT_EQ(list.current(), 0u);
    EXPECT_EQ(list.putBack("x", renamed.buffers()), Status::InvalidRequest);
}

TEST(WorkListOrder, AFileRecordMatchesAnUnmarkedChildEqualToItAndNeverAHeading) {
    WorkList list(StructureLayout, STR_STRUCTURE_KEY, 20);
    list.addHeading("h");
    Child a(1, "a", "memo");
    list.add("a", a.buffers(), "");
    list.add("a", a.buffers(), "");  // the same name twice
    Child probe(0, "");               // the heading's key
    EXPECT_EQ(list.findUnmarkedEqual(probe.buffers()), 0u);
    Child sameKeyOtherMemo(1, "a", "other memo");
    EXPECT_EQ(list.findUnmarkedEqual(sameKeyOtherMemo.buffers()), 0u);
    // Each record that reads alike finds a child of its own, then none is left.
    for (const std::size_t expected : {2u, 3u, 0u}) {
        ASSERT_EQ(list.findUnmarkedEqual(a.buffers()), expected);
        if (expected != 0) {
            ASSERT_EQ(list.markUnchanged(expected), Status::Ok);
        }
    }
    EXPECT_EQ(list.markUnchanged(1), Status::NoRecord) << "a heading is never marked";
    EXPECT_TRUE(list.unchanged(2) && list.unchanged(3));
    list.clearMarks();
    EXPECT_FALSE(list.unchanged(2) || list.unchanged(3));
}

TEST(WorkListLocator, TypedTextFindsAChildByItsNameInMemory) {
    WorkList list(StructureLayout, STR_STRUCTURE_KEY, 40);
    list.addHeading("Name");
    // The lines begin with something other than the name, so only the key can find them.
    for (const char* name : {"Account", "Balance", "Customer", "Invoice", "Payroll"}) {
        Child c(7, name);
        ASSERT_EQ(list.add(std::string("7 | ") + name, c.buffers(), ""), Status::Ok);
    }
    struct Case {
        const char* typed;
        int line;
    };
    for (const Case c : {Case{"cu", 4}, Case{"PAY", 6}, Case{"b", 3}, Case{"d", 5}, Case{"z", 6}}) {
        EXPECT_EQ(list.locate(c.typed, 1), c.line) << c.typed;
    }
}

TEST(WorkListOrder, RunningOutOfMemoryIsStatusEightAndLeavesTheListAsItWas) {
    // Room for the heading and two children.
    const std::size_t entry = WorkList(StructureLayout, STR_STRUCTURE_KEY, 20).entryBytes();
    WorkList list(StructureLayout, STR_STRUCTURE_KEY, 20, 3 * entry);
    ASSERT_EQ(list.addHeading("h"), Status::Ok);
    Child a(1, "a"), b(1, "b"), c(1, "c");
    ASSERT_EQ(list.add("a", a.buffers(), ""), Status::Ok);
    ASSERT_EQ(list.add("b", b.buffers(), ""), Status::Ok);
    EXPECT_EQ(list.add("c", c.buffers(), ""), Status::NoMemory);
    EXPECT_EQ(lines(list), (std::vector<std::string>{"h", "a", "b"}));
}

// A list that cannot hold every child of its parent must not be committed: the commit would
// delete the children left out.
class PartialLoad : public DictionaryFiles {};

// The message names the window's own button for leaving: the element form's is Abort.
TEST_F(PartialLoad, OffersOnlyTheLeavingButtonByItsNameAndWritesNothing) {
    seed({{1, "Payroll"}});
    seedStructures({{1, "a", "", "", 0, ""}, {1, "b", "", "", 0, ""}, {1, "c", "", "", 0, ""}});
    const auto before = structures();
    const std::size_t entry = WorkList(StructureLayout, STR_STRUCTURE_KEY, 10).entryBytes();

    for (const auto& [label, told] : {std::pair{"Cancel", "Nothing can be saved: press Cancel."},
                                      std::pair{" A&bort  |", "Nothing can be saved: press Abort."}}) {
        SCOPED_TRACE(label);
        WorkListFormSettings s;
        s.parent = &ProjectFile();
        s.family = {&StructureFile(), STR_STRUCTURE_KEY, [] { return 1; }, [] { STR.PROJECT_NO = PRO.PROJECT_NO; },
                    [] { return STR.PROJECT_NO == PRO.PROJECT_NO; }, [] { return std::string(text(STR.STRUCTURE)); }};
        s.lineSize = 10;
        s.headings = {"Name"};
        s.memoryLimit = 3 * entry;  // the heading and two of the three structures
        WorkListForm form(std::move(s));
        Window w(12, 40, Placement::at(1, 1));
        WorkListControls c;
        c.list = w.list(2, 2, 5, 10, form.workList(), 1);
        c.add = w.button(8, 2, "Add", key::Insert);
        c.update = w.button(8, 8, "Update");
        c.remove = w.button(8, 16, "Remove", key::Delete);
        c.firstField = c.lastField = w.entry(9, 2, "@s10", fieldOf(StructureFile(), StructureField::STRUCTURE));
        c.save = w.button(10, 2, "Save", key::Enter);
        c.exit = w.button(10, 8, "Exit");
        c.commit = w.button(10, 14, "Commit", kCommitKey);
        c.cancel = w.button(10, 22, label, key::Esc);
        c.browseEnabled = {c.add, c.cancel};
        c.editEnabled = {c.firstField, c.exit};

        loadProject(1);
        ui->forgetFrames();
        ui->then([&] {
              EXPECT_TRUE(ui->showed("Unable to load every entry of this list."));
              EXPECT_TRUE(ui->showed("Error: " + std::string(statusText(Status::NoMemory))));
              EXPECT_TRUE(ui->showed(told));
          })
            .press(key::Enter)  // the message's Ok
            .press(key::Delete).press(kCommitKey).press(key::Insert)  // all refused
            .press(key::Esc);
        form.run(w, c);
        EXPECT_EQ(structures(), before);
    }
}

}  // namespace
}  // namespace zeb::test
