#include <gtest/gtest.h>

#include <set>
#include <string>

#include "model/files.h"
#include "runtime/records/sqlite_driver.h"
#include "runtime/screen/screen.h"
#include "runtime/widgets/menu_model.h"
#include "zebdict_menu.h"
#include "shell/program.h"
#include "support/recording_screen.h"
#include "support/temp_dir.h"

namespace {

using zeb::key::Enter;
using zeb::key::Esc;

TEST(MainMenuTable, NumbersEveryEntryInDeclarationOrder) {
    const zeb::MenuModel model(zebdictMenu().entries());
    std::vector<std::pair<int, std::string>> shown;
    for (const auto& entry : model.entries()) {
        shown.emplace_back(entry.number, entry.label.shown);
        for (const auto& item : entry.items) shown.emplace_back(item.number, item.label.shown);
    }
    const std::vector<std::pair<int, std::string>> expected = {
        {-1, "Project Builder"},
        {-2, "Step 1...  Project Name"},
        {-3, "Step 2...  Structures"},
        {-4, "Step 3...  Elements"},
        {-5, "Step 4...  Key / Indexes"},
        {-6, "Reports"},
        {-7, "List of Projects"},
        {-8, "Structure list by project Name"},
        {-9, "Element List by Structure"},
        {-10, "Keys / Indexes by Structure"},
        {-11, "Full Package listing by Projec"},
        {-12, "Library Maintenance"},
        {-13, "Exit to dos"},
    };
    EXPECT_EQ(shown, expected);
}

TEST(MainMenuTable, EveryItemCallsAProcedureAndOnlyItems) {
    const MenuTable& menu = zebdictMenu();
    for (int n : {-2, -3, -4, -5, -7, -8, -9, -10, -11, -12}) {
        EXPECT_NE(menu.procedureFor(n), nullptr) << n;
        EXPECT_FALSE(menu.leaves(n)) << n;
    }
    for (int n : {-1, -6, -13, 0, -14}) EXPECT_EQ(menu.procedureFor(n), nullptr) << n;
    for (int n : {-1, -6, 0, -14}) EXPECT_FALSE(menu.leaves(n)) << n;
    EXPECT_TRUE(menu.leaves(-13));
}

// The whole menu loop on the headless screen: every way back from a procedure lands on the
// menu bar over the intact backdrop.
TEST(MainMenu, ReturnsToTheBarOverTheBackdropAfterEachProcedure) {
    zeb::test::TempDir dir;
    bindDictionaryFiles(std::make_unique<zeb::SqliteDriver>(dir.path()));
    auto& screen = zeb::test::useRecordingScreen();
    screen.press(' ')                          // ends the logo
        .press(zeb::key::Right).press(zeb::key::Right).press(Enter)  // Library Maintenance
        .press(Esc)                            // the empty library's item form: Abort closes the list
        .press('x');                           // Exit to dos
    MainMenu(zebdictMenu());
    bindDictionaryFiles(std::make_unique<zeb::SqliteDriver>(dir.path()));  // closed before the directory goes

    const auto& waits = screen.waits();
    ASSERT_GE(waits.size(), 4u);
    // After the message box closed, the bar waits again with the backdrop below it.
    const auto& afterProcedure = waits[waits.size() - 1];
    EXPECT_NE(afterProcedure.row(1).find("Project Builder   Reports   Library Maintenance   Exit to dos"),
              std::string::npos);
    EXPECT_EQ(afterProcedure.row(13), std::string(80, ' '));
    EXPECT_NE(screen.allScreens().find("Update Library Items"), std::string::npos);
    EXPECT_TRUE(screen.scriptEmpty());
}

TEST(MainMenu, ShowsTheBackdropInWhiteOnBlue) {
    auto& screen = zeb::test::useRecordingScreen();
    screen.press(' ').press(zeb::key::Right).press(zeb::key::Right).press(zeb::key::Right).press(Enter);
    MainMenu(zebdictMenu());
    // The menu's last wait is for the choice on the bar over the backdrop.
    EXPECT_EQ(screen.lastWait().cell(12, 40).attr, 0x1F);
    EXPECT_EQ(screen.lastWait().cell(25, 80).attr, 0x1F);
}

// While the menu waits with no window open, the bottom line names the keys; a procedure's
// window, small or whole-screen, stands on the plain backdrop.
TEST(MainMenu, TheBottomLineNamesTheKeysOnlyWhileNoWindowIsOpen) {
    zeb::test::TempDir dir;
    bindDictionaryFiles(std::make_unique<zeb::SqliteDriver>(dir.path()));
    auto& screen = zeb::test::useRecordingScreen();
    const std::string hint = " Arrows move   Enter open or choose   Esc close   x exit";
    screen.press(' ')
        .then([&] {
            EXPECT_EQ(screen.lastWait().row(25), hint + std::string(80 - hint.size(), ' '));
            EXPECT_EQ(screen.lastWait().cell(25, 2).attr, 0x1E);
            EXPECT_EQ(screen.lastWait().cell(25, 9).attr, 0x1F);
        })
        .press(zeb::key::Right).press(Enter).press(Enter)  // Reports, List of Projects
        .then([&] {
            EXPECT_NE(screen.lastWait().rowOf("Destination:"), 0);
            EXPECT_EQ(screen.lastWait().row(25), std::string(80, ' ')) << "the destination dialog is open";
        })
        .press(Esc)
        .then([&] { EXPECT_EQ(screen.lastWait().row(25).substr(0, hint.size()), hint); })
        .press('x');
    MainMenu(zebdictMenu());
    bindDictionaryFiles(std::make_unique<zeb::SqliteDriver>(dir.path()));
    EXPECT_TRUE(screen.scriptEmpty());
}

TEST(MainMenu, TheLogoPauseEndsEarlyOnAKeyThatIsNotPassedOn) {
    auto& screen = zeb::test::useRecordingScreen();
    // 'x' would leave the menu at once if the logo passed it on; Esc and 'x' then do.
    screen.press('x').press(Esc).press('x');
    MainMenu(zebdictMenu());
    EXPECT_TRUE(screen.scriptEmpty());
    EXPECT_LT(screen.elapsedMs(), 3000);
}

}  // namespace
