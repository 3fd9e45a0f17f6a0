#pragma once
// The order-management fixtures (tests/commands/schemas) that hold every construct the
// dictionary keeps, on either database: the SQL of each, a changed copy of it, and a live
// database built from it.
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "support/ddl_test_databases.h"

namespace zeb::test {

inline std::string fixture(const std::string& name) {
    std::ifstream in(std::string(ZEB_SOURCE_DIR) + "/tests/commands/schemas/" + name);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << name;
    return text.str();
}

// `sql` with `from` replaced by `to`; `from` must stand in it exactly once.
inline std::string changed(const std::string& sql, const std::string& from, const std::string& to) {
    const std::size_t at = sql.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at == std::string::npos) return sql;
    EXPECT_EQ(sql.find(from, at + 1), std::string::npos) << from << " stands more than once";
    return sql.substr(0, at) + to + sql.substr(at + from.size());
}

// One live database of either kind, built from SQL and named to the program.
class LiveShop {
public:
    LiveShop(bool postgres, const std::filesystem::path& dir, const std::string& name) : postgres_(postgres) {
        if (postgres_) pg_ = std::make_unique<PgSchema>();
        else file_ = dir / (name + ".db");
    }
    bool available() const { return !postgres_ || pg_->available(); }
    std::string build(const std::string& sql) { return postgres_ ? pg_->inSchema(sql) : runSqlite(file_, sql); }
    std::string from() const {
        return postgres_ ? "--schema " + pg_->name() + " '" + pg_->conninfo() + "'" : "'" + file_.string() + "'";
    }
    model::Schema read() { return postgres_ ? pg_->read() : readSqlite(file_); }
    // The rows a query gives, one line each, the values between bars.
    std::string rows(const std::string& sql) { return postgres_ ? pg_->rows(sql) : sqliteRows(file_, sql); }
    const char* dialect() const { return postgres_ ? "postgresql" : "sqlite"; }

private:
    bool postgres_;
    std::filesystem::path file_;
    std::unique_ptr<PgSchema> pg_;
};

}  // namespace zeb::test
