// `zebdict migrate` on both databases: for each kind of change a live database one change away
// from the dictionary, the plan that mends it, its application in one transaction with diff
// clean afterwards and every row kept; the steps that lose data or would fail on the data there
// is, refused with nothing changed; a failure during the run rolled back whole.
#include <gtest/gtest.h>

#include "support/command_files.h"
#include "support/order_schemas.h"

namespace zeb::test {
namespace {

// Imports the shop fixture into project 1 of the dictionary, then builds live databases that
// differ from it and has migrate bring them back. In a case, `from` is the text as the dictionary
// knows it and `to` what the live database gets instead, so the plan has to lead from `to` back to
// `from`. live() builds such a database with rows in it, and the tests compare its tables and rows
// before and after each run. The test parameter chooses the dialect, so each test runs for SQLite
// and for PostgreSQL.
struct MigrationCase {
    const char* change;
    const char* from;        // in the fixture ("" for no change there)
    const char* to;          // in the live database
    const char* more;        // SQL run on the live database after it is built
    const char* planHolds;   // a part of the plan
    // True where the plan must mark a step with "-- loses data" and --apply must refuse without
    // --allow-destructive. Only the test of each kind of change reads it; the others pass that
    // option themselves or expect no loss.
    bool losesData;
};

// The rows the tests put in and read back, in both dialects.
const char* const kRows[] = {
    R"sql(SELECT id, "Name", email, country FROM customers ORDER BY id)sql",
    R"sql(SELECT order_no, customer_id, total FROM orders ORDER BY order_no)sql",
    R"sql(SELECT order_no, line_no, product, qty FROM order_lines ORDER BY order_no, line_no)sql",
};

class MigrateCommand : public CommandFiles, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        CommandFiles::SetUp();
        // A skip inside the base SetUp returns from that function alone, so without this line the
        // set-up here would carry on in a test already skipped.
        if (IsSkipped()) return;
        if (postgres() && !PgSchema().available()) GTEST_SKIP() << "ZEB_TEST_PG is not set";
        // Project 1 receives the shop; project 2 stays empty for the test with hundreds of
        // statements.
        seed({{1, "Orders"}, {2, "Many tables"}});
        LiveShop shop(postgres(), dir.path(), "shop");
        ASSERT_EQ(shop.build(fixtureSql()), "");
        // From here on the dictionary is the wanted state. The tests change databases of their own
        // and leave this one alone.
        const CommandRun imported = runProgram("import --project 1 " + shop.from());
        ASSERT_EQ(imported.status, 0) << imported.out << imported.err;
    }
    bool postgres() const { return GetParam(); }
    std::string fixtureSql() const { return fixture(postgres() ? "orders.postgresql.sql" : "orders.sqlite.sql"); }

    // Rows go in parents first: customers, then their orders, then the order lines. PostgreSQL
    // refuses a given value for a column that is GENERATED ALWAYS AS IDENTITY unless the INSERT
    // says OVERRIDING SYSTEM VALUE, and order_no must be 10 and 11 for the order lines to refer
    // to; SQLite does not know the clause.
    std::string seedRows() const {
        const std::string overriding = postgres() ? " OVERRIDING SYSTEM VALUE" : "";
        // The inserts leave out qty, which therefore takes the live database's default, and which
        // also lets them run where that column has another name. The doubled quotes spell a column
        // called unit "price", a name that is only right if the program quotes it properly.
        return "INSERT INTO customers (id, \"Name\", email, country) VALUES (1, 'Ada', 'ada@example.org', 'DE'), "
               "(2, 'Bob', 'bob@example.org', 'FR');\n"
               "INSERT INTO orders (order_no, customer_id, status, total)" + overriding +
               " VALUES (10, 1, 'new', 5), (11, 2, 'paid', 7);\n"
               "INSERT INTO order_lines (order_no, line_no, product, \"unit \"\"price\"\"\") VALUES "
               "(10, 1, 'pen', 1.5), (10, 2, 'ink', 2), (11, 1, 'pad', 1);\n";
    }

    // A live database: the fixture with one change, the shop's rows, then `more`.
    std::unique_ptr<LiveShop> live(const MigrationCase& c) {
        // The counter is static and so runs on across cases and tests in the process, giving
        // live1, live2 and so on; no two databases share a name.
        static int made = 0;
        auto db = std::make_unique<LiveShop>(postgres(), dir.path(), "live" + std::to_string(++made));
        const std::string sql = *c.from ? changed(fixtureSql(), c.from, c.to) : fixtureSql();
        // `more` comes after the rows, so a case can alter them as well as add to them. An error
        // in the SQL is reported under the name of the change.
        EXPECT_EQ(db->build(sql + seedRows() + c.more), "") << c.change;
        return db;
    }

    // Each query has an ORDER BY, so a table rebuilt by the migration reads the same as before,
    // and "--" closes each result so that rows of one table cannot pass for rows of the next. The
    // queries name qty and so fail on a database where it is renamed.
    std::string rowsOf(LiveShop& db) {
        std::string all;
        for (const char* query : kRows) all += db.rows(query) + "--\n";
        return all;
    }
};

TEST_P(MigrateCommand, EachKindOfChangeIsPlannedAppliedAndLeavesDiffCleanAndEveryRow) {
    // SQLite cannot alter a column's NOT NULL or DEFAULT in place, so its plan builds a table with
    // the suffix __zebdict_new and copies the rows over, where PostgreSQL gets an ALTER COLUMN.
    // The narrower text loses data by its kind, from 90 to 80 characters, although the names
    // seeded here would fit.
    std::vector<MigrationCase> cases = {
        {"NOT NULL", "product VARCHAR(40) NOT NULL", "product VARCHAR(40)", "", postgres() ? "ALTER COLUMN \"product\" SET NOT NULL" : "CREATE TABLE \"order_lines__zebdict_new\"", false},
        {"DEFAULT", "DEFAULT 1 CHECK", "DEFAULT 2 CHECK", "", postgres() ? "ALTER COLUMN \"qty\" SET DEFAULT 1" : "INSERT INTO \"order_lines__zebdict_new\"", false},
        {"column CHECK", "CHECK (qty > 0)", "CHECK (qty >= 0)", "", "CHECK (qty > 0)", false},
        {"table CHECK", "shipped >= placed", "shipped > placed", "", "CONSTRAINT \"orders_dates\" CHECK (shipped IS NULL OR shipped >= placed)", false},
        {"narrower text", "\"Name\" VARCHAR(80)", "\"Name\" VARCHAR(90)", "", "narrows customers.Name", true},
        {"UNIQUE constraint", ",\n    UNIQUE (order_no, product)", "", "", "UNIQUE (\"order_no\", \"product\")", false},
        {"foreign key action", "ON DELETE CASCADE ON UPDATE CASCADE", "ON DELETE RESTRICT ON UPDATE CASCADE", "", "FOREIGN KEY (\"customer_id\") REFERENCES \"customers\"", false},
        {"expression index", "(lower(email))", "(upper(email))", "", "CREATE UNIQUE INDEX \"customers_email\"", false},
        {"extra index", "", "", "CREATE INDEX shipment_events_other ON orders (total);", "DROP INDEX \"shipment_events_other\"", false},
        {"missing column", ",\n    discount REAL DEFAULT -0.5", "", "", postgres() ? "ADD COLUMN \"discount\"" : "ALTER TABLE \"customers\" ADD COLUMN \"discount\"", false},
        {"extra column", "note TEXT,", "note TEXT, extra_note TEXT,", "", "extra_note", true},
        {"missing table", "", "", "DROP TABLE shipment_tracking_events_by_carrier_code;", "CREATE TABLE \"shipment_tracking_events_by_carrier_code\"", false},
        {"extra table", "", "", "CREATE TABLE scratch (x INTEGER);", "DROP TABLE \"scratch\"", true},
    };
    // SQLite has no index methods, so this case exists for PostgreSQL alone.
    if (postgres()) {
        cases.push_back({"index method", "USING hash (country)", "(country)", "", "CREATE INDEX \"customers_country\" ON \"customers\" USING hash", false});
    }
    for (const MigrationCase& c : cases) {
        SCOPED_TRACE(c.change);
        // Every case gets a database of its own, so each plan has just one difference to mend.
        const std::unique_ptr<LiveShop> db = live(c);
        const std::string rowsBefore = rowsOf(*db);
        const model::Schema schemaBefore = db->read();

        // Without --apply migrate only prints the plan; status 1 says that there is something to
        // mend.
        const CommandRun plan = runProgram("migrate --project 1 " + db->from());
        EXPECT_EQ(plan.status, 1) << plan.out << plan.err;
        EXPECT_NE(plan.out.find(c.planHolds), std::string::npos) << plan.out;
        EXPECT_EQ(plan.out.find("cannot run"), std::string::npos) << plan.out;
        EXPECT_EQ(plan.out.find("not mended"), std::string::npos) << plan.out;
        // Checked in both directions: a missing mark fails the test, and so does a mark on a
        // change that loses nothing.
        EXPECT_EQ(plan.out.find("-- loses data") != std::string::npos, c.losesData) << plan.out;
        EXPECT_EQ(db->read().tables, schemaBefore.tables) << "a plan alone changes nothing";

        if (c.losesData) {
            const CommandRun refused = runProgram("migrate --project 1 --apply " + db->from());
            EXPECT_EQ(refused.status, 1);
            EXPECT_NE(refused.err.find("--allow-destructive"), std::string::npos) << refused.err;
            EXPECT_EQ(db->read().tables, schemaBefore.tables) << "a refused plan changes nothing";
        }
        // The option is given only where data is lost, which also proves that the other changes go
        // through without it.
        const CommandRun applied =
            runProgram(std::string("migrate --project 1 --apply ") + (c.losesData ? "--allow-destructive " : "") + db->from());
        EXPECT_EQ(applied.status, 0) << applied.out << applied.err;
        EXPECT_NE(applied.err.find("now matches"), std::string::npos) << applied.err;
        const CommandRun diff = runProgram("diff --project 1 " + db->from());
        EXPECT_EQ(diff.status, 0) << diff.out << diff.err;
        // The default case shows why this matters: its order lines were stored with qty 2, and
        // setting the default back to 1 must not touch them.
        EXPECT_EQ(rowsOf(*db), rowsBefore);
    }
}

TEST_P(MigrateCommand, StepsThatWouldFailOnTheDataAreFoundBeforeAnythingRuns) {
    // Each case spoils exactly one thing, hence the 1 in every message: one row without a product,
    // one pair (10, 'pen') that occurs twice, and one row with line_no 2, the ink of order 10,
    // whose qty becomes 0. The live database lacks the stricter rule, or the spoiling statement
    // itself would fail.
    const MigrationCase cases[] = {
        {"NOT NULL over an empty value", "product VARCHAR(40) NOT NULL", "product VARCHAR(40)",
         "INSERT INTO order_lines (order_no, line_no, product, qty, \"unit \"\"price\"\"\") VALUES (11, 2, NULL, 1, 1);",
         "-- cannot run: 1 rows of order_lines hold no value in product", false},
        {"a unique key over duplicates", ",\n    UNIQUE (order_no, product)", "",
         "INSERT INTO order_lines (order_no, line_no, product, qty, \"unit \"\"price\"\"\") VALUES (10, 3, 'pen', 1, 1);",
         "-- cannot run: 1 values of order_lines (\"order_no\", \"product\") occur more than once", false},
        {"a check the rows break", "CHECK (qty > 0)", "CHECK (qty >= 0)", "UPDATE order_lines SET qty = 0 WHERE line_no = 2;",
         "-- cannot run: 1 rows of order_lines (column qty) break CHECK (qty > 0)", false},
    };
    for (const MigrationCase& c : cases) {
        SCOPED_TRACE(c.change);
        const std::unique_ptr<LiveShop> db = live(c);
        const std::string rowsBefore = rowsOf(*db);
        const model::Schema schemaBefore = db->read();
        // With --allow-destructive given, the refusal can only come from the data and not from a
        // missing permission.
        const CommandRun applied = runProgram("migrate --project 1 --apply --allow-destructive " + db->from());
        EXPECT_EQ(applied.status, 1) << applied.out << applied.err;
        // The plan with its reason goes to standard output, the refusal to standard error.
        EXPECT_NE(applied.out.find(c.planHolds), std::string::npos) << applied.out;
        EXPECT_NE(applied.err.find("refused, nothing was changed"), std::string::npos) << applied.err;
        EXPECT_EQ(db->read().tables, schemaBefore.tables);
        EXPECT_EQ(rowsOf(*db), rowsBefore);
    }
}

TEST_P(MigrateCommand, AFailureDuringTheRunRollsEverythingBackAndSaysWhichStatement) {
    // SQLite: a reference that leads nowhere fails the check before the commit; PostgreSQL: a
    // value that the new type cannot hold fails the ALTER.
    const MigrationCase c =
        postgres()
            ? MigrationCase{"a value the new type cannot hold", "discount REAL DEFAULT -0.5", "discount TEXT DEFAULT '-0.5'",
                            "UPDATE customers SET discount = 'lots' WHERE id = 1;", "", false}
            : MigrationCase{"a broken reference", "DEFAULT 1 CHECK", "DEFAULT 2 CHECK",
                            "INSERT INTO shipment_tracking_events_by_carrier_code (id, order_no, line_no) VALUES (1, 99, 9);", "",
                            false};
    const std::unique_ptr<LiveShop> db = live(c);
    const std::string rowsBefore = rowsOf(*db);
    const model::Schema schemaBefore = db->read();
    const CommandRun applied = runProgram("migrate --project 1 --apply --allow-destructive " + db->from());
    EXPECT_EQ(applied.status, 1) << applied.out << applied.err;
    EXPECT_NE(applied.err.find("nothing was changed"), std::string::npos) << applied.err;
    // The message has to name the statement that failed, which is the ALTER of the column's type
    // on PostgreSQL and the foreign_key_check on SQLite.
    EXPECT_NE(applied.err.find(postgres() ? "ALTER TABLE \"customers\" ALTER COLUMN \"discount\" TYPE" : "foreign_key_check"),
              std::string::npos) << applied.err;
    // Steps that succeeded before the failure must be undone too, so both the tables and the rows
    // are compared with the state before the run.
    EXPECT_EQ(db->read().tables, schemaBefore.tables);
    EXPECT_EQ(rowsOf(*db), rowsBefore);
}

TEST_P(MigrateCommand, ARenameIsTakenWhenSaidAndNeverGuessed) {
    // The dictionary says qty and the live database quantity, in the column and in its CHECK
    // alike, so the name is the only difference.
    const std::unique_ptr<LiveShop> db = live({"a renamed column", "qty INTEGER NOT NULL DEFAULT 1 CHECK (qty > 0)",
                                               "quantity INTEGER NOT NULL DEFAULT 1 CHECK (quantity > 0)",
                                               "", "", false});
    const CommandRun guessed = runProgram("migrate --project 1 " + db->from());
    EXPECT_EQ(guessed.status, 1);
    EXPECT_NE(guessed.out.find("-- loses data"), std::string::npos) << guessed.out;  // a drop and an add
    EXPECT_EQ(guessed.out.find("RENAME COLUMN"), std::string::npos) << guessed.out;

    // Read under the old name here and under the new one after the run; the two texts are equal
    // only if the values moved with the column.
    const std::string before = db->rows("SELECT order_no, line_no, quantity FROM order_lines ORDER BY 1, 2");
    // The option takes the live name first and the dictionary's name after the equals sign. With
    // the rename said nothing is lost, so the run needs no --allow-destructive.
    const CommandRun renamed = runProgram("migrate --project 1 --apply --rename order_lines.quantity=qty " + db->from());
    EXPECT_EQ(renamed.status, 0) << renamed.out << renamed.err;
    EXPECT_NE(renamed.out.find("RENAME COLUMN \"quantity\" TO \"qty\""), std::string::npos) << renamed.out;
    EXPECT_EQ(db->rows("SELECT order_no, line_no, qty FROM order_lines ORDER BY 1, 2"), before);
    EXPECT_EQ(runProgram("diff --project 1 " + db->from()).status, 0);

    // Without a dot the left side names a table, and the live database has none called nowhere.
    // That is a mistake in the arguments, hence status 2 instead of 1.
    const CommandRun wrong = runProgram("migrate --project 1 --rename nowhere=qty " + db->from());
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("no table nowhere"), std::string::npos) << wrong.err;
}

TEST_P(MigrateCommand, APlanOfHundredsOfStatementsRunsInOneTransaction) {
    // Project 2: 120 tables, each with a key, an index and a reference to the one before it.
    std::string sql;
    // The first table has no reference, as there is nothing before it; t2 refers to t1 and so on
    // up to t120. The plan must therefore create them in an order in which each reference finds
    // its table.
    for (int t = 1; t <= 120; ++t) {
        const std::string name = "t" + std::to_string(t);
        sql += "CREATE TABLE " + name + " (id INTEGER NOT NULL, up INTEGER, label VARCHAR(20), PRIMARY KEY (id)" +
               (t > 1 ? ", CONSTRAINT " + name + "_up FOREIGN KEY (up) REFERENCES t" + std::to_string(t - 1) + " (id)" : "") +
               ");\nCREATE INDEX " + name + "_label ON " + name + " (label);\n";
    }
    LiveShop many(postgres(), dir.path(), "many");
    ASSERT_EQ(many.build(sql), "");
    ASSERT_EQ(runProgram("import --project 2 " + many.from()).status, 0);
    LiveShop empty(postgres(), dir.path(), "empty");
    // The placeholder is not in the dictionary, so the plan has to drop it. That loses data and is
    // why the run below needs --allow-destructive.
    ASSERT_EQ(empty.build("CREATE TABLE placeholder (x INTEGER);"), "");
    const CommandRun applied = runProgram("migrate --project 2 --apply --allow-destructive --format json " + empty.from());
    EXPECT_EQ(applied.status, 0) << applied.err;
    std::size_t statements = 0;
    // Counts how often the key occurs in the JSON text, moving on by one character after each hit.
    // The check is a lower bound because the indexes and the drop of the placeholder may add
    // entries to those of the 120 tables.
    for (std::size_t at = applied.out.find("\"statements\""); at != std::string::npos; at = applied.out.find("\"statements\"", at + 1))
        ++statements;
    EXPECT_GE(statements, 120u);
    EXPECT_EQ(runProgram("diff --project 2 " + empty.from()).status, 0);
    // Exactly 120 and not 121: the placeholder is gone.
    EXPECT_EQ(empty.read().tables.size(), 120u);
}

// The generator puts the dialect into the test names in place of the parameter's index; gtest
// accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Dialects, MigrateCommand, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "PostgreSQL" : "SQLite"; });

}  // namespace
}  // namespace zeb::test
