// Two stations on the same LIBRARY file: this process runs the library item form, a forked
// child is the other station. Pipes between the two order their steps.
#include <gtest/gtest.h>

#include "support/library_files.h"
#include "library/update_library_item.h"

namespace zeb::test {
namespace {

// Has a second process change, hold or delete an entry while the item form in this one is working
// on it, and checks what the form shows and what the file holds in the end. otherStation() starts
// the child, which reads its entry and then runs the body a test gives it. tellChild() pairs with
// heardFromParent(), and tellParent() with heardFromChild(); placed in then() steps, they put the
// child's action between two moments of the form. A side waits up to 10000 ms for the other's
// signal.
constexpr int kWaitMs = 10000;

class TwoStations : public LibraryFiles {
protected:
    // The other station, working on the file through its own record file on the first entry
    // named "Amount".
    std::unique_ptr<Child> otherStation(std::function<bool(Child&, LibraryStation&)> body) {
        // The body runs only if "Amount" was read, so a test has to seed the file before it calls
        // this. If the read fails, the child returns false without sending a signal.
        auto child = stationInChild<LibraryStation>(dir.path(), LibraryLayout, [body](Child& c, LibraryStation& s) {
            setText(s.buf.FIELD_TYPE_DEF, "Amount");
            return s->getByKey(LIB_LIB_KEY) == Status::Ok && body(c, s);
        });
        EXPECT_TRUE(child->started());
        return child;
    }
};

TEST_F(TwoStations, SecondCommitOfAChangeShowsTheFirstStationsValuesThenWrites) {
    seed({{"Amount", "Date", "@d2", 100, "old"}});
    auto other = otherStation([](Child& c, LibraryStation& s) {
        if (!c.heardFromParent(kWaitMs)) return false;
        setText(s.buf.FORMAT, "@n7.2");
        setText(s.buf.DATATYPE, " Currency");
        // The result is kept until the parent has been told, so a failed write still wakes the
        // parent and then shows in the child's result.
        const bool written = s->put() == Status::Ok;
        c.tellParent();
        return written;
    });
    // Loads the entry before the child is told to write, so the form starts from values that are
    // outdated by the time of the commit.
    load("Amount", key::Enter);
    ui->then([&] {
          other->tellChild();
          // A failed ASSERT inside the lambda leaves only this step; the rest of the script still
          // runs.
          ASSERT_TRUE(other->heardFromChild(kWaitMs));
      })
        .press(key::Tab).press(key::Tab).press(key::Tab).retype("20", 6)
        .press(key::Enter)
        .then([&] {
            EXPECT_TRUE(ui->showed("The Record was changed by another station "));
            EXPECT_TRUE(ui->showed("your screen now reflects the changed data "));
        })
        .press(key::Enter)  // OK
        .then([&] {
            // The other station's values, its length unchanged.
            EXPECT_EQ(ui->bytesAt(form::row(9), form::col(29), 5), "@n7.2");
            EXPECT_EQ(ui->cell(form::row(8), form::col(48) - 1).ch, colours::kRadioMark);
            // The 100 hundredths of the file, not the 20 just typed: the refused commit drops the
            // entry made on the form, which is why the script types it again.
            EXPECT_EQ(ui->bytesAt(form::row(11), form::col(29), 6), "  1.00");
        })
        .press(key::Tab).press(key::Tab).press(key::Tab).retype("20", 6)
        .press(key::Enter);
    UpdateLibraryItem();

    EXPECT_EQ(other->wait(), 0);
    // The new length, 20.00 as 2000, stands beside the other station's type and format, so the
    // second commit did not bring back the old values.
    EXPECT_EQ(stored(), (std::vector<StoredEntry>{{"Amount", " Currency", "@n7.2", 2000, "old"}}));
    EXPECT_TRUE(ui->scriptEmpty());
}

TEST_F(TwoStations, AnEntryHeldAtCommitIsReportedAndWrittenOnceItIsLetGo) {
    seed({{"Amount", "Date", "@d2", 100, ""}});
    auto other = otherStation([](Child& c, LibraryStation& s) {
        // Taken without waiting for the parent, which in turn waits for the signal before it loads
        // the entry. The child signals twice: once when the entry is held and once when it is let
        // go.
        if (s->hold(1) != Status::Ok) return false;
        c.tellParent();
        if (!c.heardFromParent(kWaitMs)) return false;
        s->release();
        c.tellParent();
        return true;
    });
    ASSERT_TRUE(other->heardFromChild(kWaitMs));
    load("Amount", key::Enter);
    ui->press(key::Tab).press(key::Tab).retype("@d1", 15)
        .press(key::Enter)
        .then([&] {
            EXPECT_TRUE(ui->showed("The Record is locked by another workstation "));
            EXPECT_TRUE(ui->showed("to try the update again, or CANCEL to abort "));
            // The entry is let go while the message is still on screen, so the next commit finds
            // it free. The format is not typed again; the form has kept "@d1".
            other->tellChild();
            ASSERT_TRUE(other->heardFromChild(kWaitMs));
        })
        .press(key::Enter)   // OK
        .press(key::Enter);  // Commit again
    UpdateLibraryItem();

    EXPECT_EQ(other->wait(), 0);
    EXPECT_EQ(stored().at(0).format, "@d1");
    EXPECT_TRUE(ui->scriptEmpty());
}

TEST_F(TwoStations, DeletingAnEntryTheOtherStationDeletedClosesWithoutAMessage) {
    seed({{"Amount", "Date", "@d2", 100, ""}, {"Count", "Date", "", 0, ""}});
    auto other = otherStation([](Child& c, LibraryStation& s) {
        if (!c.heardFromParent(kWaitMs)) return false;
        const bool gone = s->remove() == Status::Ok;
        c.tellParent();
        return gone;
    });
    load("Amount", key::Delete);
    // The child deletes the entry after the form has loaded it. One Enter has to be enough to
    // close the form, since no key is queued for a message.
    ui->then([&] {
          other->tellChild();
          ASSERT_TRUE(other->heardFromChild(kWaitMs));
      })
        .press(key::Enter);
    UpdateLibraryItem();

    EXPECT_EQ(other->wait(), 0);
    EXPECT_FALSE(ui->showed("Ok"));
    EXPECT_EQ(stored(), (std::vector<StoredEntry>{{"Count", "Date", "", 0, ""}}));
    EXPECT_TRUE(ui->scriptEmpty());
}

// The other station's change is shown before the delete, which then needs a second OK.
TEST_F(TwoStations, DeletingAnEntryTheOtherStationChangedShowsItsValuesFirst) {
    seed({{"Amount", "Date", "@d2", 100, ""}, {"Count", "Date", "", 0, ""}});
    auto other = otherStation([](Child& c, LibraryStation& s) {
        if (!c.heardFromParent(kWaitMs)) return false;
        setText(s.buf.FORMAT, "@n7.2");
        const bool written = s->put() == Status::Ok;
        c.tellParent();
        return written;
    });
    load("Amount", key::Delete);
    // Three Enters are needed: the first meets the changed entry and brings up the message, the
    // second closes it, and the third deletes the entry with the new format in view.
    ui->then([&] {
          other->tellChild();
          ASSERT_TRUE(other->heardFromChild(kWaitMs));
      })
        .press(key::Enter)  // OK on the outdated view
        .then([&] { EXPECT_TRUE(ui->showed("The Record was changed by another station ")); })
        .press(key::Enter)  // acknowledges the message
        .then([&] { EXPECT_EQ(ui->bytesAt(form::row(9), form::col(29), 5), "@n7.2"); })
        .press(key::Enter);  // OK on what the form shows now
    UpdateLibraryItem();

    EXPECT_EQ(other->wait(), 0);
    EXPECT_EQ(stored(), (std::vector<StoredEntry>{{"Count", "Date", "", 0, ""}}));
    EXPECT_TRUE(ui->scriptEmpty());
}

}  // namespace
}  // namespace zeb::test
