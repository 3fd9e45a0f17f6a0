// Two stations on one structure: the element form and the key form both hold the structure
// record, so while one station has either open, the other is told the structure is being
// updated and sees neither window. Pipes order the stations' steps.
#include <gtest/gtest.h>

#include <ostream>

#include "support/element_files.h"
#include "elements/update_elements.h"
#include "keys/update_keys.h"
#include "runtime/screen/screen.h"
#include "support/form_in_child.h"

namespace zeb::test {
namespace {

constexpr int kWaitMs = 20000;

struct Form {
    const char* name;
    void (*procedure)();
    const char* shows;  // a text only its window shows
    KeyCode leave;      // the key that closes it without writing
};

const Form kElementForm{"Elements", UpdateElements, "Element Listing", key::alt('b')};
const Form kKeyForm{"Keys", UpdateKeys, "Scrolling Selections", key::Esc};

struct Pair {
    Form open;   // on the other station
    Form tried;  // on this one
};

void PrintTo(const Pair& p, std::ostream* os) { *os << p.open.name << "Then" << p.tried.name; }

class OneStructure : public ElementFiles, public testing::WithParamInterface<Pair> {
protected:
    void SetUp() override {
        ElementFiles::SetUp();
        seed({{1, "Payroll"}});
        seedStructures({{1, "Employee", "", "Table", 1, ""}});
        StoredElement e;
        e.project = 1, e.structure = "Employee", e.name = "EMP_NO";
        seedElements({e});
    }
};

TEST_P(OneStructure, IsEditedByOneStationAtATime) {
    const Pair& p = GetParam();
    const std::filesystem::path where = dir.path();
    auto other = formInChild(where, 1, "Employee", p.open.procedure, p.open.shows, p.open.leave, kWaitMs);
    ASSERT_TRUE(other->heardFromChild(kWaitMs)) << "the other station did not open its form";

    const auto before = elements();
    loadStructure(1, "Employee");
    ui->then([&] {
          EXPECT_TRUE(ui->showed("This Structure Entry is being updated"));
          EXPECT_TRUE(ui->showed("by another user.    Try again later. "));
      })
        .press(key::Enter);  // Ok; the window is never shown
    p.tried.procedure();
    EXPECT_FALSE(ui->showed(p.tried.shows));
    other->tellChild();
    EXPECT_EQ(other->wait(), 0);

    // Once the other station has closed its form, this one opens it.
    ui->then([&] { EXPECT_TRUE(ui->showed(p.tried.shows)); }).press(p.tried.leave);
    p.tried.procedure();
    EXPECT_EQ(elements(), before);
}

INSTANTIATE_TEST_SUITE_P(Stations, OneStructure,
                         testing::Values(Pair{kElementForm, kElementForm}, Pair{kElementForm, kKeyForm},
                                         Pair{kKeyForm, kElementForm}),
                         [](const testing::TestParamInfo<Pair>& info) {
                             return std::string(info.param.open.name) + "Then" + info.param.tried.name;
                         });

}  // namespace
}  // namespace zeb::test
