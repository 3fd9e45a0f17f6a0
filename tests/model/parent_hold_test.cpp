// A list of children committed under its parent's hold, when the connection to the server is
// lost while it is edited (the server restarts, or ends the sessions): the commit goes through
// only where nobody took the parent or changed its children meanwhile, so that it never deletes
// what another station saved. Every case runs on a server of its own, which it restarts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/work_list.h"
#include "model/work_list_file.h"
#include "runtime/records/postgres_driver.h"
#include "support/private_server.h"
#include "support/station.h"

namespace zeb::test {
namespace {

using StructureStation = Station<StructureBuffer>;

class ParentHoldLost : public ::testing::Test {
protected:
    void SetUp() override {
        if (server.missing()) GTEST_SKIP() << "PostgreSQL server programs are not installed: " << server.why();
        ASSERT_TRUE(server.started()) << server.why();
    }
    PrivateServer server{PrivateServer::Kind::Single};
    int schemas = 0;
};

// One station's structures form on project 1, as the form keeps it: the project held, its
// structures loaded into a work list with their print.
struct StructuresOfProject1 {
    StructuresOfProject1(PostgresDriver& driver) : project(driver, ProjectLayout), structures(driver, StructureLayout) {
        family.file = structures.file.get();
        family.key = STR_STRUCTURE_KEY;
        family.parentFields = [] { return 1; };
        family.copyParentKey = [this] { structures.buf.PROJECT_NO = 1; };
        family.ofParent = [this] { return structures.buf.PROJECT_NO == 1; };
        family.displayLine = [this] { return trimmed(text(structures.buf.STRUCTURE)); };
    }
    Status open() {
        if (const Status s = project->open(OpenMode::Shared); s != Status::Ok) return s;
        if (const Status s = structures->open(OpenMode::Shared); s != Status::Ok) return s;
        project.clear();
        project.buf.PROJECT_NO = 1;
        if (const Status s = project->getByKey(PRO_PROJECT_KEY); s != Status::Ok) return s;
        if (const Status s = project->hold(0); s != Status::Ok) return s;
        held = {project.file.get(), {}};
        return loadChildren(list, family, {}, &held.loaded);
    }
    void removeEntry(std::string_view name) {
        for (std::size_t n = list.firstChild(); n <= list.entries(); ++n)
            if (list.line(static_cast<int>(n)).rfind(name, 0) == 0 && list.read(n, structures->buffers()) == Status::Ok) {
                list.removeCurrent();
                return;
            }
        ADD_FAILURE() << name << " is not on the list";
    }
    void addEntry(std::string_view name) {
        structures.clear();
        structures.buf.PROJECT_NO = 1;
        setText(structures.buf.STRUCTURE, name);
        EXPECT_EQ(Status::Ok, list.add(name, structures->buffers(), ""));
    }
    // Commit pressed until it no longer meets the lost connection (at most twice).
    CommitOutcome commit() {
        CommitOutcome outcome = commitChildren(list, family, 2, &held);
        if (outcome.result == CommitOutcome::Result::TransactionFailed && outcome.status == Status::IoError)
            outcome = commitChildren(list, family, 2, &held);
        return outcome;
    }

    ProjectStation project;
    StructureStation structures;
    ChildFamily family;
    WorkList list{StructureLayout, STR_STRUCTURE_KEY, 40};
    ParentHold held;
};

TEST_F(ParentHoldLost, AListWhoseParentsHoldWentMeanwhileDeletesNothingAnotherStationSaved) {
    // The other station, once the first station's hold is away: nothing, or the same list
    // opened, "BNEW" added and committed.
    const struct {
        const char* meanwhile;
        bool otherCommits;
        CommitOutcome::Result result;
        std::vector<std::string> stored;
    } cases[] = {
        {"nothing else happens", false, CommitOutcome::Result::Written, {"S1", "S3"}},
        {"another station adds BNEW", true, CommitOutcome::Result::HoldLost, {"BNEW", "S1", "S2", "S3"}},
    };
    for (const ConnectionLoss& loss : connectionLosses()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(loss.how) + ", " + c.meanwhile);
            const std::string schema = "ph_" + std::to_string(++schemas);
            PostgresDriver driver(server.conninfo(), PostgresSettings{.schema = schema});
            {
                ProjectStation seedProject(driver, ProjectLayout);
                StructureStation seedStructures(driver, StructureLayout);
                ASSERT_EQ(Status::Ok, seedProject->create());
                ASSERT_EQ(Status::Ok, seedStructures->create());
                ASSERT_EQ(Status::Ok, seedProject->open(OpenMode::Shared));
                ASSERT_EQ(Status::Ok, seedStructures->open(OpenMode::Shared));
                ASSERT_EQ(Status::Ok, addProject(seedProject, 1, "Payroll"));
                for (const char* name : {"S1", "S2", "S3"}) {
                    seedStructures.clear();
                    seedStructures.buf.PROJECT_NO = 1;
                    setText(seedStructures.buf.STRUCTURE, name);
                    ASSERT_EQ(Status::Ok, seedStructures->add());
                }
            }
            StructuresOfProject1 a(driver);
            ASSERT_EQ(Status::Ok, a.open()) << errorText();
            a.removeEntry("S2");
            ASSERT_TRUE(loss.cut(server)) << server.why();

            if (c.otherCommits) {
                StructuresOfProject1 b(driver);
                ASSERT_EQ(Status::Ok, b.open()) << errorText();
                b.addEntry("BNEW");
                ASSERT_EQ(CommitOutcome::Result::Written, b.commit().result);
            }
            const CommitOutcome outcome = a.commit();
            EXPECT_EQ(c.result, outcome.result) << outcome.errorText;

            StructureStation check(driver, StructureLayout);
            ASSERT_EQ(Status::Ok, check->open(OpenMode::Shared));
            std::vector<std::string> stored;
            check->set(STR_STRUCTURE_KEY);
            while (check->next() == Status::Ok) stored.push_back(trimmed(text(check.buf.STRUCTURE)));
            EXPECT_EQ(c.stored, stored);
        }
    }
}

}  // namespace
}  // namespace zeb::test
