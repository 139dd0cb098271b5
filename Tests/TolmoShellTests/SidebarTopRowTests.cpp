/*
 * Checks how a sidebar list remembers its top row and returns to it after being rebuilt.
 * SidebarTopRow takes scroll geometry and row frames, moves from waiting to recording or snapped,
 * and keeps the row in ShellState per content, so docked and floating lists share it. The place
 * must be announced with showSidebarList first, or nothing is recorded.
 */
#include "ShellTestSupport.h"
#include "TolmoShell/SidebarTopRow.h"

#include <gtest/gtest.h>

namespace tolmo::testing {
namespace {

using Phase = SidebarTopRow::Phase;
const ShellSidebarPlace docked{ShellSidebarContent::folders, ShellSidebarPlace::Placement::docked};
const ShellSidebarPlace floating{ShellSidebarContent::folders, ShellSidebarPlace::Placement::floating};

SidebarRowFrames rows(std::initializer_list<std::pair<int, double>> tops) {
    SidebarRowFrames frames;
    for (auto [id, y] : tops)
        frames.report(SidebarRowID(id), Rect{0, y, 260, 28});
    return frames;
}

struct SidebarTopRowTest : ::testing::Test {
    ScratchSettings scratch;
    ShellState state{scratch.settings, ShellSurface::allIDs()};
};

TEST_F(SidebarTopRowTest, ARebuiltListReturnsToTheRowScrolledToAndSharesItAcrossPlacements) {
    state.showSidebarList(docked);
    SidebarTopRow first(docked, state);
    EXPECT_FALSE(first.geometryChanged({0, false}));
    EXPECT_EQ(first.phase(), Phase::waiting) << "no rows laid out yet";
    EXPECT_FALSE(first.geometryChanged({0, true}));
    EXPECT_EQ(first.phase(), Phase::recording);
    // Rows are 28 high, so row 1 reaches from -20 to 8 and is cut by the top edge. Row 2, starting
    // at 8, is the first one wholly below it and is the one kept.
    first.framesChanged(rows({{1, -20}, {2, 8}, {3, 36}}));
    first.geometryChanged({120, true});
    EXPECT_EQ(state.sidebarTopRow(ShellSidebarContent::folders), SidebarRowID(2));

    state.showSidebarList(floating);
    SidebarTopRow again(floating, state);
    EXPECT_EQ(again.geometryChanged({0, true}), SidebarRowID(2)) << "the floating list shares the memory";
    EXPECT_EQ(again.phase(), Phase::snapped);
    again.framesChanged(rows({{5, 0}}));
    // Moving from 0 to 0.4 does not count as scrolling, so row 5 must not replace the remembered
    // row 2 yet.
    again.geometryChanged({0.4, true});
    EXPECT_EQ(again.phase(), Phase::snapped) << "a restoring scroll that did not move records nothing";
    EXPECT_EQ(state.sidebarTopRow(ShellSidebarContent::folders), SidebarRowID(2));
    again.geometryChanged({40, true});
    EXPECT_EQ(again.phase(), Phase::recording);
    EXPECT_EQ(state.sidebarTopRow(ShellSidebarContent::folders), SidebarRowID(5));

    again.geometryChanged({0.5, true});
    EXPECT_FALSE(state.sidebarTopRow(ShellSidebarContent::folders)) << "back at the top: forgotten";
}

TEST_F(SidebarTopRowTest, AListThatIsNotTheShownPlaceRecordsNothing) {
    state.showSidebarList(floating);
    // The floating list is the shown one, so this docked list must not store row 9, although it
    // scrolls like the recording list above.
    SidebarTopRow leaving(docked, state);
    leaving.geometryChanged({0, true});
    leaving.framesChanged(rows({{9, 0}}));
    leaving.geometryChanged({200, true});
    EXPECT_FALSE(state.sidebarTopRow(ShellSidebarContent::folders));
}

} // namespace
} // namespace tolmo::testing
