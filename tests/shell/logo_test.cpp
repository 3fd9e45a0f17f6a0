/*
 * Checks that logoCells reads Logo.pcx from the current directory and returns a full 25 x 80
 * screen with or without a usable picture. Each test works in a temporary directory made current
 * for the call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "shell/logo.h"
#include "support/temp_dir.h"

namespace {

using zeb::test::ScopedCurrentDir;
using zeb::test::TempDir;

// A picture is told from a blank screen by an attribute that differs from the first cell's. With
// no cells the lambda never runs, so front() is not reached.
bool isPicture(const std::vector<zeb::Cell>& cells) {
    return std::any_of(cells.begin(), cells.end(), [&](const zeb::Cell& c) { return c.attr != cells.front().attr; });
}

TEST(Logo, TheShippedPictureIsDrawnFromTheCurrentDirectory) {
    TempDir dir;
    std::filesystem::copy_file(std::filesystem::path(ZEB_SOURCE_DIR) / "data" / "Logo.pcx", dir / "Logo.pcx");
    ScopedCurrentDir here(dir.path());
    const auto cells = logoCells(25, 80);
    ASSERT_EQ(cells.size(), 25u * 80u);
    EXPECT_TRUE(isPicture(cells));
}

TEST(Logo, AMissingOrDamagedPictureGivesAnEmptyScreen) {
    TempDir dir;
    ScopedCurrentDir here(dir.path());
    for (const bool damaged : {false, true}) {
        if (damaged) std::ofstream(dir / "Logo.pcx") << "\x0a\x05\x01\x08 not really a picture";
        const auto cells = logoCells(25, 80);
        ASSERT_EQ(cells.size(), 25u * 80u);
        EXPECT_FALSE(isPicture(cells)) << (damaged ? "damaged" : "missing");
    }
}

}  // namespace
