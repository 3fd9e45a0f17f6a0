// Two stations on one file, through each single-record form on the update protocol: this
// process runs the form, a forked child is the other station, and pipes between the two order
// their steps. The same four conflicts run through the project form and the library item form.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "library/update_library_item.h"
#include "projects/update_project.h"
#include "runtime/screen/screen.h"
#include "support/library_files.h"
#include "support/project_files.h"

namespace zeb::test {
namespace {

constexpr int kWaitMs = 10000;

struct ProjectForm {};
struct LibraryItemForm {};

// What each form brings to the conflicts: a file of two records, the first of them the one both
// stations work on, this station's edit of it and the other station's change of it.
template <class Form>
class FormOnTwoStations;

template <>
class FormOnTwoStations<ProjectForm> : public ProjectFiles {
protected:
    using Station = ProjectStation;
    static const RecordLayout& layout() { return ProjectLayout; }

    void seedTwo() { seed({{1, "Alpha"}, {2, "Beta"}}); }
    static bool toFirst(Station& s) {
        s.buf.PROJECT_NO = 1;
        return s->getByKey(PRO_PROJECT_KEY) == Status::Ok;
    }
    void open(KeyCode request) {
        loadProject(1);
        screen().setLastKey(request);
    }
    void edit() { ui->retype("A name"); }
    static bool otherChanges(Station& s) {
        setText(s.buf.PROJECT_MILES, "B milestone");
        return s->put() == Status::Ok;
    }
    // The other station's project on the form: its milestone, and the name it kept.
    void expectOtherChangeShown() {
        EXPECT_EQ(ui->bytesAt(11, 23, 11), "B milestone");
        EXPECT_EQ(ui->bytesAt(7, 36, 6), "Alpha ");
    }
    static void runForm() { UpdateProject(); }
    void expectEditStored(bool withOtherChange) {
        const auto projects = stored();
        ASSERT_EQ(projects.size(), 2u);
        EXPECT_EQ(projects[0].name, "A name");
        EXPECT_EQ(projects[0].milestone, withOtherChange ? "B milestone" : "");
    }
    void expectOnlySecondLeft() { EXPECT_EQ(numbers(), (std::vector<double>{2})); }
};

template <>
class FormOnTwoStations<LibraryItemForm> : public LibraryFiles {
protected:
    using Station = LibraryStation;
    static const RecordLayout& layout() { return LibraryLayout; }

    void seedTwo() { seed({{"Amount", "Date", "@d2", 100, "old"}, {"Count", "Date", "", 0, ""}}); }
    static bool toFirst(Station& s) {
        setText(s.buf.FIELD_TYPE_DEF, "Amount");
        return s->getByKey(LIB_LIB_KEY) == Status::Ok;
    }
    void open(KeyCode request) { load("Amount", request); }
    void edit() { ui->press(key::Tab).press(key::Tab).press(key::Tab).retype("20", 6); }
    static bool otherChanges(Station& s) {
        setText(s.buf.FORMAT, "@n7.2");
        setText(s.buf.DATATYPE, " Currency");
        return s->put() == Status::Ok;
    }
    // The other station's values on the form, its length unchanged.
    void expectOtherChangeShown() {
        EXPECT_EQ(ui->bytesAt(form::row(9), form::col(29), 5), "@n7.2");
        EXPECT_EQ(ui->cell(form::row(8), form::col(48) - 1).ch, colours::kRadioMark);
        EXPECT_EQ(ui->bytesAt(form::row(11), form::col(29), 6), "  1.00");
    }
    static void runForm() { UpdateLibraryItem(); }
    void expectEditStored(bool withOtherChange) {
        const StoredEntry edited = withOtherChange ? StoredEntry{"Amount", " Currency", "@n7.2", 2000, "old"}
                                                   : StoredEntry{"Amount", "Date", "@d2", 2000, "old"};
        EXPECT_EQ(stored(), (std::vector<StoredEntry>{edited, {"Count", "Date", "", 0, ""}}));
    }
    void expectOnlySecondLeft() { EXPECT_EQ(stored(), (std::vector<StoredEntry>{{"Count", "Date", "", 0, ""}})); }
};

template <class Form>
class UpdateProtocolStations : public FormOnTwoStations<Form> {
protected:
    using Station = typename FormOnTwoStations<Form>::Station;

    // The other station, working on the file through its own record file on the first record.
    std::unique_ptr<Child> otherStation(std::function<bool(Child&, Station&)> body) {
        auto child = stationInChild<Station>(this->dir.path(), this->layout(), [body](Child& c, Station& s) {
            return FormOnTwoStations<Form>::toFirst(s) && body(c, s);
        });
        EXPECT_TRUE(child->started());
        return child;
    }
    // Lets the other station take its step, and waits until it has.
    static void otherStep(Child& other) {
        other.tellChild();
        ASSERT_TRUE(other.heardFromChild(kWaitMs));
    }
};

struct FormName {
    template <class Form>
    static std::string GetName(int) {
        return std::is_same_v<Form, ProjectForm> ? "Project" : "LibraryItem";
    }
};

using Forms = ::testing::Types<ProjectForm, LibraryItemForm>;
TYPED_TEST_SUITE(UpdateProtocolStations, Forms, FormName);

TYPED_TEST(UpdateProtocolStations, ASecondCommitOfAChangeShowsTheOtherStationsValuesThenWrites) {
    this->seedTwo();
    auto other = this->otherStation([](Child& c, auto& s) {
        if (!c.heardFromParent(kWaitMs)) return false;
        const bool written = TestFixture::otherChanges(s);
        c.tellParent();
        return written;
    });
    this->open(key::Enter);
    this->ui->then([&] { TestFixture::otherStep(*other); });
    this->edit();
    this->ui->press(key::Enter)
        .then([&] {
            EXPECT_TRUE(this->ui->showed("The Record was changed by another station"));
            EXPECT_TRUE(this->ui->showed("your screen now reflects the changed data"));
        })
        .press(key::Enter)  // OK
        .then([&] { this->expectOtherChangeShown(); });
    this->edit();
    this->ui->press(key::Enter);
    this->runForm();

    EXPECT_EQ(other->wait(), 0);
    this->expectEditStored(true);
    EXPECT_TRUE(this->ui->scriptEmpty());
}

TYPED_TEST(UpdateProtocolStations, ARecordHeldAtCommitIsReportedAndWrittenOnceItIsLetGo) {
    this->seedTwo();
    auto other = this->otherStation([](Child& c, auto& s) {
        if (s->hold(1) != Status::Ok) return false;
        c.tellParent();
        if (!c.heardFromParent(kWaitMs)) return false;
        s->release();
        c.tellParent();
        return true;
    });
    ASSERT_TRUE(other->heardFromChild(kWaitMs));
    this->open(key::Enter);
    this->edit();
    this->ui->press(key::Enter)
        .then([&] {
            EXPECT_TRUE(this->ui->showed("The Record is locked by another workstation"));
            EXPECT_TRUE(this->ui->showed("to try the update again, or CANCEL to abort"));
            TestFixture::otherStep(*other);
        })
        .press(key::Enter)   // OK
        .press(key::Enter);  // Commit again
    this->runForm();

    EXPECT_EQ(other->wait(), 0);
    this->expectEditStored(false);
    EXPECT_TRUE(this->ui->scriptEmpty());
}

TYPED_TEST(UpdateProtocolStations, DeletingARecordTheOtherStationDeletedClosesWithoutAMessage) {
    this->seedTwo();
    auto other = this->otherStation([](Child& c, auto& s) {
        if (!c.heardFromParent(kWaitMs)) return false;
        const bool gone = s->remove() == Status::Ok;
        c.tellParent();
        return gone;
    });
    this->open(key::Delete);
    this->ui->then([&] { TestFixture::otherStep(*other); }).press(key::Enter);
    this->runForm();

    EXPECT_EQ(other->wait(), 0);
    EXPECT_FALSE(this->ui->showed("Ok"));
    this->expectOnlySecondLeft();
    EXPECT_TRUE(this->ui->scriptEmpty());
}

// A delete confirmed on an outdated view would lose the other station's change unseen: it is
// shown first, and the delete then needs a second OK.
TYPED_TEST(UpdateProtocolStations, DeletingARecordTheOtherStationChangedShowsItsValuesFirst) {
    this->seedTwo();
    auto other = this->otherStation([](Child& c, auto& s) {
        if (!c.heardFromParent(kWaitMs)) return false;
        const bool written = TestFixture::otherChanges(s);
        c.tellParent();
        return written;
    });
    this->open(key::Delete);
    this->ui->then([&] { TestFixture::otherStep(*other); })
        .press(key::Enter)  // OK on the outdated view
        .then([&] { EXPECT_TRUE(this->ui->showed("The Record was changed by another station")); })
        .press(key::Enter)  // acknowledges the message
        .then([&] { this->expectOtherChangeShown(); })
        .press(key::Enter);  // OK on what the form shows now
    this->runForm();

    EXPECT_EQ(other->wait(), 0);
    this->expectOnlySecondLeft();
    EXPECT_TRUE(this->ui->scriptEmpty());
}

}  // namespace
}  // namespace zeb::test
