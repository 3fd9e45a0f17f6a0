// The packed decimal length travels unchanged: typed through "@n6.2", kept in the record, stored
// in the file's column, read back into the record and shown through the picture again.
#include <gtest/gtest.h>

#include "support/library_files.h"
#include "library/update_library_item.h"

namespace zeb::test {
namespace {

struct LengthCase {
    const char* typed;
    std::int64_t hundredths;
    const char* column;  // the value in the database, as the sqlite3 shell prints it
    const char* shown;   // under "@n6.2"
};

void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.typed; }

class LengthRoundTrip : public LibraryFiles, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(LengthRoundTrip, TypedStoredReadAndShownWithoutRounding) {
    ZEB_SQLITE_ONLY("the column as the sqlite3 shell reads it");
    const LengthCase c = GetParam();
    requestAdd();
    ui->type("Len").press(key::Tab).press(key::Tab).press(key::Tab).retype(c.typed, 6).press(key::Enter);
    UpdateLibraryItem();

    // In the file: the decimal value itself, as another program reading the column sees it.
    {
        RawDb db(dir / "LIBRARY.db");
        EXPECT_EQ(db.scalar("SELECT CAST(\"LENGTH\" AS TEXT) FROM \"LIBRARY\""), c.column);
    }
    // Read back by another station, and by the program into its buffer and onto the form.
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].hundredths, c.hundredths);
    load("Len", key::Enter);
    EXPECT_EQ(buffers().hundredths, c.hundredths);
    ui->then([&] { EXPECT_EQ(ui->bytesAt(form::row(11), form::col(29), 6), c.shown); }).press(key::Enter);
    UpdateLibraryItem();  // an unchanged commit writes the same bytes again
    EXPECT_EQ(stored()[0].hundredths, c.hundredths);
    EXPECT_TRUE(ui->scriptEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Values, LengthRoundTrip,
    ::testing::Values(LengthCase{"0", 0, "0.0", "  0.00"}, LengthCase{"0.01", 1, "0.01", "  0.01"},
                      LengthCase{".1", 10, "0.1", "  0.10"}, LengthCase{"9.99", 999, "9.99", "  9.99"},
                      LengthCase{"123.45", 12345, "123.45", "123.45"}, LengthCase{"999.99", 99999, "999.99", "999.99"},
                      LengthCase{"0.29", 29, "0.29", "  0.29"}, LengthCase{"-9.99", -999, "-9.99", " -9.99"}),
    [](const auto& info) { return "Hundredths" + std::to_string(info.param.hundredths < 0 ? 0 : info.param.hundredths) +
                                  (info.param.hundredths < 0 ? "Negative" : ""); });

}  // namespace
}  // namespace zeb::test
