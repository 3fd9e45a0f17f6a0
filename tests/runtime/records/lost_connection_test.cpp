// A connection to the server lost while stations work, in both ways it happens: the server
// restarts (pg_ctl restart -m fast) or ends the sessions (pg_terminate_backend). A station takes
// its hold again before anything else, loses it where another station took or changed the
// record meanwhile (and then writes nothing on it), and keeps the position it was asked for.
// Every case runs on a server of its own, which it restarts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/records/postgres_driver.h"
#include "support/station.h"
#include "support/private_server.h"

namespace zeb::test {
namespace {

class LostConnection : public ::testing::Test {
protected:
    void SetUp() override {
        if (server.missing()) GTEST_SKIP() << "PostgreSQL server programs are not installed: " << server.why();
        ASSERT_TRUE(server.started()) << server.why();
    }

    // A fresh project file of a schema of its own, with projects 1..3 ("P1".."P3"), and two
    // stations on it.
    struct Projects {
        explicit Projects(const std::string& conninfo, const std::string& schema)
            : driver(conninfo, PostgresSettings{.schema = schema}) {
            EXPECT_EQ(Status::Ok, a->create()) << errorText();
            EXPECT_EQ(Status::Ok, a->open(OpenMode::Shared)) << errorText();
            EXPECT_EQ(Status::Ok, b->open(OpenMode::Shared)) << errorText();
            for (int n = 1; n <= 3; ++n) EXPECT_EQ(Status::Ok, addProject(a, n, "P" + std::to_string(n)));
        }
        PostgresDriver driver;
        ProjectStation a{driver, ProjectLayout};
        ProjectStation b{driver, ProjectLayout};
    };

    // Runs `op` until it no longer meets the connection lost (the first operation of a station
    // after the loss reports it), at most twice.
    static Status afterTheLoss(const std::function<Status()>& op) {
        const Status first = op();
        return first == Status::IoError ? op() : first;
    }

    static Status read(ProjectStation& s, double number) {
        s.clear();
        s.buf.PROJECT_NO = number;
        return s->getByKey(PRO_PROJECT_KEY);
    }

    static std::string nameOf(ProjectStation& s, double number) {
        return read(s, number) == Status::Ok ? trimmed(text(s.buf.PROJECT_NAME)) : "(" + errorText() + ")";
    }

    std::string nextSchema() { return "lc_" + std::to_string(++schemas); }

    PrivateServer server{PrivateServer::Kind::Single};
    int schemas = 0;
};

TEST_F(LostConnection, AHoldIsHadBackBeforeAnythingElseAndKeepsTheOtherStationOut) {
    for (const ConnectionLoss& loss : connectionLosses()) {
        SCOPED_TRACE(loss.how);
        Projects p(server.conninfo(), nextSchema());
        ASSERT_EQ(Status::Ok, read(p.a, 2));
        ASSERT_EQ(Status::Ok, p.a->hold(0));
        ASSERT_TRUE(loss.cut(server)) << server.why();

        // The first operation after the loss reports it; the next connects again and, before
        // it reads, takes the hold again.
        EXPECT_EQ(Status::IoError, read(p.a, 1));
        EXPECT_NE(std::string::npos, errorText().find("connection to the database server was lost")) << errorText();
        ASSERT_EQ(Status::Ok, read(p.a, 3)) << errorText();
        ASSERT_EQ(Status::Ok, afterTheLoss([&] { return read(p.b, 2); })) << errorText();
        EXPECT_EQ(Status::ParentHeld, p.b->hold(0)) << "the hold went with the session and was not taken again";

        bool resumed = false;
        EXPECT_EQ(Status::Ok, p.a->confirmHold(resumed)) << errorText();
        EXPECT_TRUE(resumed);
        // The hold still guards the record: the write goes through and ends it.
        ASSERT_EQ(Status::Ok, read(p.a, 2));
        setText(p.a.buf.PROJECT_NAME, "A's");
        EXPECT_EQ(Status::Ok, p.a->put()) << errorText();
        ASSERT_EQ(Status::Ok, read(p.b, 2));
        EXPECT_EQ(Status::Ok, p.b->hold(0));
        EXPECT_EQ("A's", nameOf(p.b, 2));
    }
}

TEST_F(LostConnection, AHoldAnotherStationTookMeanwhileIsLostAndItsRecordIsNotWritten) {
    // What the other station does while the first station's hold is away.
    const struct {
        const char* meanwhile;
        bool letsGo;  // it changes the record and lets go; otherwise it keeps holding it
        const char* storedName;
    } others[] = {{"changes it and lets go", true, "B's"}, {"holds it", false, "P2"}};
    for (const ConnectionLoss& loss : connectionLosses()) {
        for (const auto& other : others) {
            SCOPED_TRACE(std::string(loss.how) + ", the other station " + other.meanwhile);
            Projects p(server.conninfo(), nextSchema());
            ASSERT_EQ(Status::Ok, read(p.a, 2));
            ASSERT_EQ(Status::Ok, p.a->hold(0));
            setText(p.a.buf.PROJECT_NAME, "A's");  // typed while the record is held
            ASSERT_TRUE(loss.cut(server)) << server.why();

            ASSERT_EQ(Status::Ok, afterTheLoss([&] { return read(p.b, 2); })) << errorText();
            ASSERT_EQ(Status::Ok, p.b->hold(0));
            if (other.letsGo) {
                setText(p.b.buf.PROJECT_NAME, "B's");
                ASSERT_EQ(Status::Ok, p.b->put()) << errorText();
            }

            EXPECT_EQ(Status::HoldLost, afterTheLoss([&] { return p.a->put(); })) << errorText();
            EXPECT_EQ(Status::HoldLost, p.a->remove()) << errorText();
            bool resumed = false;
            EXPECT_EQ(Status::HoldLost, p.a->confirmHold(resumed));
            EXPECT_EQ(other.storedName, nameOf(p.b, 2));
            EXPECT_EQ(3, p.b->records());

            // Once the other station lets go, the record is held anew and written as usual.
            if (!other.letsGo) {
                ASSERT_EQ(Status::Ok, p.b->release());
            }
            ASSERT_EQ(Status::Ok, read(p.a, 2));
            ASSERT_EQ(Status::Ok, p.a->hold(0)) << errorText();
            setText(p.a.buf.PROJECT_NAME, "A's again");
            EXPECT_EQ(Status::Ok, p.a->put()) << errorText();
            EXPECT_EQ("A's again", nameOf(p.b, 2));
        }
    }
}

TEST_F(LostConnection, AReconnectKeepsThePositionItWasAskedFor) {
    for (const ConnectionLoss& loss : connectionLosses()) {
        SCOPED_TRACE(loss.how);
        Projects p(server.conninfo(), nextSchema());
        // A project reserved (added blank) and held, as the project form's Insert does.
        ASSERT_EQ(Status::Ok, addProject(p.a, 10, ""));
        const std::string reserved = p.a->position(PRO_PROJECT_KEY);
        ASSERT_EQ(Status::Ok, p.a->reset(PRO_PROJECT_KEY, reserved));
        ASSERT_EQ(Status::Ok, p.a->hold(4));
        ASSERT_EQ(Status::Ok, p.a->next());
        ASSERT_TRUE(loss.cut(server)) << server.why();

        EXPECT_EQ(Status::IoError, p.a->put());  // the form's Commit meets the loss
        p.a->release();
        // Its Cancel: the reserved record is read again by its position and deleted.
        ASSERT_EQ(Status::Ok, p.a->reset(PRO_PROJECT_KEY, reserved));
        ASSERT_EQ(Status::Ok, p.a->next()) << errorText();
        EXPECT_EQ(10, p.a.buf.PROJECT_NO);
        ASSERT_EQ(Status::Ok, p.a->remove()) << errorText();
        ASSERT_EQ(Status::Ok, afterTheLoss([&] { return read(p.b, 1); })) << errorText();
        EXPECT_EQ((std::vector<std::string>{"P1", "P2", "P3", "(Record not found (no record has that key))"}),
                  (std::vector<std::string>{nameOf(p.b, 1), nameOf(p.b, 2), nameOf(p.b, 3), nameOf(p.b, 10)}));

        // A sequence goes on after the record it stood at.
        ASSERT_EQ(Status::Ok, p.a->set(PRO_PROJECT_KEY));
        ASSERT_EQ(Status::Ok, p.a->next());
        ASSERT_EQ(1, p.a.buf.PROJECT_NO);
        ASSERT_TRUE(loss.cut(server)) << server.why();
        p.a->records();  // meets the loss (the next read would come from the rows read ahead)
        EXPECT_EQ(Status::IoError, lastStatus());
        ASSERT_EQ(Status::Ok, p.a->next()) << errorText();
        EXPECT_EQ(2, p.a.buf.PROJECT_NO);
    }
}

}  // namespace
}  // namespace zeb::test
