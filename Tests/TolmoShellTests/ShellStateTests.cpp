/*
 * Checks which shell state is written to the settings, which lives in memory alone, and which
 * changes notify subscribers. Each test gets a scratch settings store and builds a ShellState on
 * it through make(), which also starts counting notifications. Comparing the state's own getters
 * with values read straight from the store shows where the two are meant to differ, above all
 * while the settings view is open.
 */
#include "ShellTestSupport.h"
#include "TolmoCommon/SettingsKey.h"
#include "TolmoShell/ShellState.h"

#include <gtest/gtest.h>

namespace tolmo::testing {
namespace {

struct ShellStateTest : ::testing::Test {
    ShellState& make() {
        // A second call destroys the earlier ShellState and builds a new one on the same store, as
        // a restart would. References returned before are then dangling. Subscribing comes after
        // construction, so nothing done while starting up is counted.
        state.emplace(scratch.settings, ShellSurface::allIDs());
        subscription = state->changes().subscribe([this] { ++notified; });
        return *state;
    }
    bool storedSidebarOpen() const { return scratch.settings.value(SettingsKey::sidebarOpen); }

    ScratchSettings scratch;
    std::optional<ShellState> state;
    ChangeSignal::Subscription subscription;
    int notified = 0;
};

TEST_F(ShellStateTest, StartsFromTheStoredWishes) {
    {
        // The block ends this reference's life before the next make() replaces the object behind
        // it.
        auto& fresh = make();
        EXPECT_TRUE(fresh.sidebarOpen());
        EXPECT_FALSE(fresh.alwaysOverlay());
        EXPECT_TRUE(fresh.asidesShut().empty());
        EXPECT_FALSE(fresh.settingsShown());
        EXPECT_FALSE(fresh.shownSidebar());
        EXPECT_FALSE(fresh.windowWidth());
    }
    scratch.settings.set(false, SettingsKey::sidebarOpen);
    scratch.settings.set(true, SettingsKey::sidebarOverlay);
    scratch.settings.set(false, SettingsKey::asideOpen("tasks"));
    // No surface has this id, so the stored value must not turn up among the shut asides.
    scratch.settings.set(false, SettingsKey::asideOpen("elsewhere"));
    auto& stored = make();
    EXPECT_FALSE(stored.sidebarOpen());
    EXPECT_TRUE(stored.alwaysOverlay());
    EXPECT_EQ(stored.asidesShut(), std::set<std::string>{"tasks"}) << "only the given surfaces count";
}

TEST_F(ShellStateTest, TogglingAnAsideStoresWhetherItIsOpen) {
    auto& shell = make();
    shell.toggleAside("mail");
    EXPECT_FALSE(shell.asideWanted("mail"));
    EXPECT_FALSE(scratch.settings.value(SettingsKey::asideOpen("mail")));
    shell.toggleAside("mail");
    EXPECT_TRUE(shell.asideWanted("mail"));
    EXPECT_TRUE(scratch.settings.value(SettingsKey::asideOpen("mail")));
    EXPECT_TRUE(shell.asidesShut().empty());
    EXPECT_EQ(notified, 2);
}

TEST_F(ShellStateTest, SettingsOpenTheSidebarWithoutTouchingTheStoredWish) {
    auto& shell = make();
    shell.hideSidebar();
    ASSERT_FALSE(storedSidebarOpen());

    shell.openSettings();
    EXPECT_TRUE(shell.sidebarOpen());
    // Before settings the sidebar was closed; the first opening forced it open. Were the state
    // saved again here, closeSettings() would bring back open instead of closed.
    shell.openSettings(); // a second opening must not remember the forced state
    shell.hideSidebar();
    shell.showSidebar();
    shell.hideSidebar();
    EXPECT_FALSE(storedSidebarOpen()) << "changes inside settings are not stored";
    shell.closeSettings();
    EXPECT_FALSE(shell.sidebarOpen()) << "back as before settings";
    EXPECT_FALSE(shell.settingsShown());
    EXPECT_FALSE(storedSidebarOpen());

    shell.showSidebar();
    EXPECT_TRUE(storedSidebarOpen()) << "outside settings a change is stored at once";
}

TEST_F(ShellStateTest, ShowingTheSidebarClearsADismissalHidingKeepsIt) {
    auto& shell = make();
    shell.dismissFloatingSidebar();
    shell.hideSidebar();
    EXPECT_TRUE(shell.floatingSidebarDismissed());
    shell.showSidebar();
    EXPECT_FALSE(shell.floatingSidebarDismissed());
    EXPECT_TRUE(shell.sidebarOpen());
}

TEST_F(ShellStateTest, EqualValuesNotifyNobody) {
    auto& shell = make();
    // Goes from no width to 1200 and is the single change counted. The same width again, clearing
    // a dismissal that was not made, closing settings that are not open and showing an open
    // sidebar add nothing.
    shell.setWindowWidth(1200);
    shell.setWindowWidth(1200);
    shell.clearFloatingSidebarDismissal();
    shell.closeSettings();
    shell.showSidebar(); // already open: stored again, no change seen
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(storedSidebarOpen());
    // Reading the value is not enough, since an empty store also yields true; this shows that the
    // write took place.
    EXPECT_TRUE(scratch.settings.hasStoredValue(SettingsKey::sidebarOpen));
}

TEST_F(ShellStateTest, EachNewShowingOfAPlaceIsCounted) {
    auto& shell = make();
    const ShellSidebarPlace docked{ShellSidebarContent::folders, ShellSidebarPlace::Placement::docked};
    const ShellSidebarPlace floating{ShellSidebarContent::folders, ShellSidebarPlace::Placement::floating};
    shell.showSidebarList(docked);
    shell.showSidebarList(docked);
    EXPECT_EQ(shell.showings(docked), 1) << "the place already shown";
    shell.showSidebarList(floating);
    // Showing nothing in between makes the next docked showing a new one, so its count goes from 1
    // to 2.
    shell.showSidebarList(std::nullopt);
    shell.showSidebarList(docked);
    EXPECT_EQ(shell.showings(docked), 2);
    EXPECT_EQ(shell.showings(floating), 1) << "docked and floating are different places";
    // Drops the current place but keeps the counts.
    shell.forgetShownSidebar();
    EXPECT_FALSE(shell.shownSidebar());
    EXPECT_EQ(shell.showings(docked), 2);
}

TEST_F(ShellStateTest, KeepsOneTopRowPerContentSilently) {
    auto& shell = make();
    shell.keepSidebarTopRow(SidebarRowID(std::int64_t{7}), ShellSidebarContent::folders);
    EXPECT_EQ(shell.sidebarTopRow(ShellSidebarContent::folders), SidebarRowID(std::int64_t{7}));
    EXPECT_FALSE(shell.sidebarTopRow(ShellSidebarContent::calendars));
    shell.keepSidebarTopRow(std::nullopt, ShellSidebarContent::folders);
    EXPECT_FALSE(shell.sidebarTopRow(ShellSidebarContent::folders));
    // Neither keeping a row nor erasing it with nullopt may wake a subscriber.
    EXPECT_EQ(notified, 0);
}

} // namespace
} // namespace tolmo::testing
