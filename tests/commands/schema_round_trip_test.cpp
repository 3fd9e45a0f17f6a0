// A real schema whole, on both databases: import keeps every construct of the order-management
// fixtures (tests/commands/schemas), ddl builds the same catalogue again, diff finds nothing, and
// each construct changed in the live database is a difference that diff names.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/command_files.h"
#include "support/ddl_test_databases.h"

namespace zeb::test {
namespace {

// Takes an SQL fixture through import, ddl and diff, once on SQLite and once on PostgreSQL, with
// LiveDatabase hiding which of the two is in use. The import comes first, since it fills project 1
// in the test's directory, and ddl and diff then work from that stored dictionary. One test
// rebuilds the schema from the generated DDL and expects no difference; the other alters the
// fixture one construct at a time and expects diff to name it. A fixture that cannot be opened
// reads as empty text, which is reported here with its name.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(ZEB_SOURCE_DIR) + "/tests/commands/schemas/" + name);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << name;
    return text.str();
}

// `sql` with `from` replaced by `to`; `from` must stand in it exactly once.
std::string changed(const std::string& sql, const std::string& from, const std::string& to) {
    const std::size_t at = sql.find(from);
    // EXPECT, because the ASSERT macros return without a value and so do not compile in a function
    // that returns a string. The unchanged SQL returned on the next line leaves diff nothing to
    // find, so the caller's checks fail as well.
    EXPECT_NE(at, std::string::npos) << from;
    if (at == std::string::npos) return sql;
    EXPECT_EQ(sql.find(from, at + 1), std::string::npos) << from << " stands more than once";
    return sql.substr(0, at) + to + sql.substr(at + from.size());
}

// One live database of either kind, built from SQL and named to the program.
class LiveDatabase {
public:
    // Sets just one of pg_ and file_, and the other methods branch on postgres_ to pick the right
    // one. For SQLite the constructor merely composes the path, and the file outlives this object;
    // the PgSchema is destroyed along with it.
    LiveDatabase(bool postgres, const std::filesystem::path& dir, const std::string& name) : postgres_(postgres) {
        if (postgres_) pg_ = std::make_unique<PgSchema>();
        else file_ = dir / (name + ".db");
    }
    // SQLite counts as available without a check. The short circuit also matters because pg_ is
    // null there.
    bool available() const { return !postgres_ || pg_->available(); }
    // Returns the error text of the run; the tests take an empty string as success.
    std::string build(const std::string& sql) { return postgres_ ? pg_->inSchema(sql) : runSqlite(file_, sql); }
    // The arguments that point import or diff at this database. The single quotes keep a
    // connection string or path with blanks together as one argument.
    std::string from() const {
        return postgres_ ? "--schema " + pg_->name() + " '" + pg_->conninfo() + "'" : "'" + file_.string() + "'";
    }
    model::Schema read() { return postgres_ ? pg_->read() : readSqlite(file_); }
    const char* dialect() const { return postgres_ ? "postgresql" : "sqlite"; }

private:
    bool postgres_;
    std::filesystem::path file_;
    std::unique_ptr<PgSchema> pg_;
};

// One edit of the fixture and the trace it must leave in diff's output. As changed() demands, from
// has to stand exactly once in the fixture of the dialect being run, so a row shared by both
// dialects must match both files. The construct text serves failure messages alone.
struct ConstructChange {
    const char* construct;
    const char* from;       // in the fixture
    const char* to;         // in the changed database
    const char* reported;   // a part of the line diff writes
};

// The parameter picks the dialect: true is PostgreSQL, false is SQLite.
class SchemaRoundTrip : public CommandFiles, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        // This override replaces the base class's SetUp, so that one has to be called explicitly,
        // and before seed uses what it prepared.
        CommandFiles::SetUp();
        seed({{1, "Orders"}});
    }
    bool postgres() const { return GetParam(); }
    std::string fixtureSql() const { return fixture(postgres() ? "orders.postgresql.sql" : "orders.sqlite.sql"); }
    // Imports the fixture, then builds it once for each change and runs diff against it.
    void expectEachChangeReported(const std::vector<ConstructChange>& changes) {
        const std::string sql = fixtureSql();
        // Holds the unaltered fixture. It is imported once, and the dictionary that results stays
        // the fixed side of the comparisons in the loop.
        LiveDatabase shop(postgres(), dir.path(), "shop");
        ASSERT_EQ(shop.build(sql), "");
        const CommandRun imported = runProgram("import --project 1 " + shop.from());
        ASSERT_EQ(imported.status, 0) << imported.out << imported.err;
        for (const ConstructChange& c : changes) {
            // A new database for each change, built from the original SQL, so changes do not add
            // up and a reported difference belongs to one row.
            LiveDatabase built(postgres(), dir.path(), "changed");
            // A build that fails ends the whole helper, leaving later rows untried, whereas a
            // wrong report from diff below is noted and the loop goes on.
            ASSERT_EQ(built.build(changed(sql, c.from, c.to)), "") << c.construct;
            const CommandRun diff = runProgram("diff --project 1 " + built.from());
            // Status 1 means that diff found differences; the round trip test expects 0 when there
            // are none.
            EXPECT_EQ(diff.status, 1) << c.construct << ": " << diff.out << diff.err;
            EXPECT_NE(diff.out.find(c.reported), std::string::npos) << c.construct << ": " << diff.out;
            // The next pass uses the same file name, and its CREATE statements would run into the
            // tables left there. PostgreSQL gets a new PgSchema each time instead.
            if (!postgres()) std::filesystem::remove(dir / "changed.db");
        }
    }
};

TEST_P(SchemaRoundTrip, ImportKeepsEveryConstructAndDdlBuildsTheSameCatalogue) {
    LiveDatabase shop(postgres(), dir.path(), "shop"), again(postgres(), dir.path(), "again");
    // Asking one of them is enough, as both are of the same kind.
    if (!shop.available()) GTEST_SKIP() << "ZEB_TEST_PG is not set";
    ASSERT_EQ(shop.build(fixtureSql()), "");

    const CommandRun imported = runProgram("import --project 1 " + shop.from());
    EXPECT_EQ(imported.status, 0) << imported.out << imported.err;
    // Import can succeed and still report constructs it left out, so the status alone would not
    // prove that everything was kept.
    EXPECT_EQ(imported.out.find("left out"), std::string::npos) << imported.out;
    EXPECT_EQ(imported.err, "");

    const CommandRun ddl = runProgram(std::string("ddl --project 1 --dialect ") + shop.dialect());
    ASSERT_EQ(ddl.status, 0) << ddl.err;
    EXPECT_EQ(ddl.err, "");
    ASSERT_EQ(again.build(ddl.out), "") << ddl.out;
    // Both catalogues are read back and compared directly, so that a construct which diff
    // overlooks still shows up here.
    const model::Schema original = shop.read(), rebuilt = again.read();
    EXPECT_EQ(rebuilt.tables, original.tables) << ddl.out;
    EXPECT_EQ(rebuilt.types, original.types) << ddl.out;
    EXPECT_EQ(rebuilt.notes, original.notes);

    // Against shop this checks what import stored, against again what ddl wrote from it.
    for (LiveDatabase* db : {&shop, &again}) {
        const CommandRun diff = runProgram("diff --project 1 " + db->from());
        EXPECT_EQ(diff.status, 0) << diff.out << diff.err << ddl.out;
        EXPECT_EQ(diff.out, "");
    }
    // A second import of the same schema changes nothing.
    const CommandRun replaced = runProgram("import --project 1 --replace " + shop.from());
    EXPECT_EQ(replaced.status, 0) << replaced.out;
    // The DDL must come out character for character as before, which shows that replacing the
    // project altered nothing that ddl writes.
    EXPECT_EQ(runProgram(std::string("ddl --project 1 --dialect ") + shop.dialect()).out, ddl.out);
}

TEST_P(SchemaRoundTrip, DiffNamesEachConstructChangedInTheDatabase) {
    // The temporary PgSchema only probes for a server. The skip has to happen here, since the
    // helper would treat a failed build as a test failure.
    if (postgres() && !PgSchema().available()) GTEST_SKIP() << "ZEB_TEST_PG is not set";
    // Rows for both dialects. The dictionary keeps the fixture's value and the database gets the
    // new one: VARCHAR(80) turned into VARCHAR(90) is reported as 80 in the dictionary and 90 in
    // the database. A removed construct is therefore missing from the database, and the extra
    // index from the dictionary. The UNIQUE constraint has no name in the SQL, yet both dialects
    // must report it as order_lines_order_no_product_key, the form PostgreSQL generates.
    std::vector<ConstructChange> changes = {
        {"NOT NULL", "product VARCHAR(40) NOT NULL", "product VARCHAR(40)", "column product: NOT NULL in the dictionary, NULL in the database"},
        {"DEFAULT", "DEFAULT 1 CHECK", "DEFAULT 2 CHECK", "column qty: DEFAULT 1 in the dictionary, DEFAULT 2 in the database"},
        {"column CHECK", "CHECK (qty > 0)", "CHECK (qty >= 0)", "column qty: CHECK (qty > 0) in the dictionary, CHECK (qty >= 0) in the database"},
        {"table CHECK", "shipped >= placed", "shipped > placed", "table orders: orders_dates, CONSTRAINT orders_dates CHECK (shipped IS NULL OR shipped >= placed), is not in the database"},
        {"length", "\"Name\" VARCHAR(80)", "\"Name\" VARCHAR(90)", "column Name: VARCHAR(80) in the dictionary, VARCHAR(90) in the database"},
        {"CHAR length", "country CHAR(2)", "country CHAR(3)", "column country:"},
        {"primary key", "PRIMARY KEY (order_no, line_no)", "PRIMARY KEY (line_no, order_no)", "table order_lines: primary key:"},
        {"UNIQUE constraint", ",\n    UNIQUE (order_no, product)", "", "order_lines_order_no_product_key, unique constraint (order_no, product), is not in the database"},
        {"foreign key action", "ON DELETE CASCADE ON UPDATE CASCADE", "ON DELETE RESTRICT ON UPDATE CASCADE", "(customer_id) REFERENCES customers (id) ON DELETE CASCADE ON UPDATE CASCADE in the dictionary, (customer_id) REFERENCES customers (id) ON DELETE RESTRICT ON UPDATE CASCADE in the database"},
        {"foreign key on several columns", "FOREIGN KEY (order_no, line_no) REFERENCES order_lines (order_no, line_no) ON DELETE CASCADE", "FOREIGN KEY (order_no, line_no) REFERENCES order_lines (order_no, line_no)", "table shipment_tracking_events_by_carrier_code:"},
        {"self-reference", "parent_id INTEGER REFERENCES shipment_tracking_events_by_carrier_code (id)", "parent_id INTEGER REFERENCES customers (id)",
         "(parent_id) REFERENCES shipment_tracking_events_by_carrier_code (id)"},
        {"expression index", "(lower(email))", "(upper(email))", "table customers: customers_email: unique index ("},
        {"partial unique index", "WHERE status = 'new'", "WHERE status = 'paid'", "table orders: orders_one_new: unique index (customer_id) WHERE"},
        {"partial index", "WHERE status <> 'shipped'", "", "table orders: orders_open:"},
        {"direction", "(\"Name\", country DESC", "(\"Name\", country", "table customers: customers_name:"},
        {"extra index", "CREATE INDEX shipment_events_note", "CREATE INDEX shipment_events_other ON orders (total);\nCREATE INDEX shipment_events_note", "shipment_events_other, index (total), is not in the dictionary"},
    };
    if (postgres()) {
        // Constructs tried on PostgreSQL alone. Several rows work by falling back to a default:
        // without USING hash the index becomes a B-tree, and a DESC column without NULLS LAST
        // sorts its nulls first.
        changes.insert(changes.end(), {
            {"index method", "USING hash (country)", "(country)", "table customers: customers_country: index using hash (country) in the dictionary, index (country) in the database"},
            {"INCLUDE", "INCLUDE (total)", "INCLUDE (shipped)", "INCLUDE (total) WHERE"},
            {"NULLS LAST", "(shipped DESC NULLS LAST", "(shipped DESC", "table orders: orders_shipped:"},
            {"expression on a quoted name", "(lower(\"Name\"))", "(lower(email))", "table customers: customers_lower_name:"},
            {"enum type", "('new', 'paid', 'shipped')", "('new', 'paid', 'shipped', 'lost')", "type order_status:"},
            {"domain", "CHECK (VALUE LIKE '%@%')", "CHECK (VALUE LIKE '%@%.%')", "type email_address:"},
            {"identity", "GENERATED ALWAYS AS IDENTITY", "GENERATED BY DEFAULT AS IDENTITY", "column order_no: GENERATED ALWAYS AS IDENTITY in the dictionary"},
            {"serial", "id SERIAL PRIMARY KEY", "id INTEGER PRIMARY KEY", "column id: SERIAL in the dictionary, no generated values in the database"},
            {"collation", "COLLATE \"C\"", "COLLATE \"POSIX\"", "column Straße: COLLATE C in the dictionary, COLLATE POSIX in the database"},
            {"deferrable", "ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED", "ON DELETE CASCADE", "order_lines_order_no_fkey"},
            {"MATCH FULL", " MATCH FULL", "", "shipment_tracking_events_by_carrier_code_parent_id_fkey"},
            {"a construct the program does not read",
             "CREATE INDEX shipment_events_note", "CREATE INDEX orders_pattern ON orders (status, shipped) WHERE shipped IS NULL;\nCREATE INDEX customers_pattern ON customers (\"Name\" text_pattern_ops);\nCREATE INDEX shipment_events_note",
             "not compared: customers: index \"customers_pattern\": its column \"Name\" has an operator class of its own"},
        });
    } else {
        // Constructs tried on SQLite alone. The generated column is expected as a "not compared"
        // line, and status 1 is required for it as for the other rows.
        changes.insert(changes.end(), {
            {"collation", "COLLATE NOCASE", "COLLATE RTRIM", "column Straße: COLLATE NOCASE in the dictionary, COLLATE RTRIM in the database"},
            {"AUTOINCREMENT", "id INTEGER PRIMARY KEY AUTOINCREMENT", "id INTEGER PRIMARY KEY", "column id: AUTOINCREMENT in the dictionary"},
            {"a construct the program does not read", "note TEXT,", "note TEXT, tally INTEGER GENERATED ALWAYS AS (id + 1),", "not compared: shipment_tracking_events_by_carrier_code: column tally: a generated column"},
        });
    }
    // Kept last, because a failed ASSERT inside the helper returns from the helper and not from
    // this test.
    expectEachChangeReported(changes);
}

// Runs both tests once per dialect; the lambda makes their names end in SQLite or PostgreSQL
// instead of an index, which allows filtering by dialect.
INSTANTIATE_TEST_SUITE_P(Dialects, SchemaRoundTrip, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "PostgreSQL" : "SQLite"; });

}  // namespace
}  // namespace zeb::test
