/*
 * Pins down how the shell fits its columns into a window. ShellLayout::arrange picks a rung from
 * the width, the sidebar's state and the regions, and ShellLayout::place turns the regions into
 * placements under that arrangement; a table of widths runs the two in sequence. Further tests
 * cover the spans and end marks of placements, the item list derived from a surface, and
 * sidebarOnScreen, which combines the surface and width with the wishes held in ShellState.
 */
#include "ShellTestSupport.h"
#include "TolmoShell/ShellLayout.h"
#include "TolmoShell/ShellState.h"

#include <gtest/gtest.h>
#include <ostream>

namespace tolmo::testing {
namespace {

using Slot = ShellSlot;
using Content = ShellContent;
using Rung = ShellRung;

// Each region names its first slot, its last slot and its content. These lists are made by hand
// because no shipped surface has a side panel, so the aside rules could not be reached through
// ShellSurface.
const std::vector<ShellRegion> threeColumns{{Slot::primary, Slot::primary, Content::messageList},
                                            {Slot::secondary, Slot::secondary, Content::readingPane},
                                            {Slot::aside, Slot::aside, Content::invitations}};
// Here the aside stands beside one region that covers two slots. It stays placed even at 600,
// where the sidebar is already overlaid, unlike the aside of threeColumns, which is the first
// thing given up.
const std::vector<ShellRegion> spanningWithAside{{Slot::primary, Slot::secondary, Content::weekGrid},
                                                 {Slot::aside, Slot::aside, Content::invitations}};

struct RungCase {
    const char* name;
    // The boundaries in the table build on each other: 900 for the main area, 1179 with a docked
    // sidebar (279 more), and 1527 with the aside of threeColumns as well (348 more). A change to
    // one column's width therefore moves several rows.
    double width;
    bool sidebarOpen;
    // A floating sidebar takes no width from the columns, so an open one needs 900 for the full
    // rung, not 1179.
    bool floats;
    const std::vector<ShellRegion>* regions;
    // An aside that is not wanted is no loss: at 1179 with threeColumns the rung is full when this
    // is false and asideDropped when it is true, though the aside is missing both times.
    bool asideWanted;
    Rung rung;
    bool beside;
    // Tells how a sidebar would be presented, not that it is open: the closed sidebar at 899.5
    // still expects true. At 900 the closed one expects false both here and in beside.
    bool overlays;
    // Kept apart from the rung, since sidebarOverlaid occurs both with the aside placed and
    // without it.
    bool asidePlaced;
};

// Test listings name a case by its name, not by a dump of its bytes.
void PrintTo(const RungCase& c, std::ostream* out) { *out << c.name; }

const std::vector<ShellRegion> mail = ShellSurface::mail().regions;
const std::vector<ShellRegion> none;

// Each threshold admits equality: the width at the boundary gets the wider rung, half a pixel less the
// narrower one.
const RungCase rungCases[] = {
    {"docked sidebar at its width", 1179, true, false, &mail, true, Rung::full, true, false, false},
    {"docked sidebar just short", 1178.5, true, false, &mail, true, Rung::sidebarOverlaid, false, true,
     false},
    {"closed sidebar at the main width", 900, false, false, &mail, true, Rung::full, false, false, false},
    {"closed sidebar just short", 899.5, false, false, &mail, true, Rung::sidebarOverlaid, false, true,
     false},
    {"overlaid sidebar at the main width", 900, true, true, &mail, true, Rung::full, false, true, false},
    {"overlaid sidebar just short", 899.5, true, true, &mail, true, Rung::sidebarOverlaid, false, true,
     false},
    {"aside fits with the docked sidebar", 1527, true, false, &threeColumns, true, Rung::full, true, false,
     true},
    {"aside just short", 1526.5, true, false, &threeColumns, true, Rung::asideDropped, true, false, false},
    {"aside dropped at the sidebar's width", 1179, true, false, &threeColumns, true, Rung::asideDropped, true,
     false, false},
    {"aside and sidebar short", 1178.5, true, false, &threeColumns, true, Rung::sidebarOverlaid, false, true,
     false},
    {"aside not wanted", 1179, true, false, &threeColumns, false, Rung::full, true, false, false},
    {"aside beside a spanning region stays", 950, false, false, &spanningWithAside, true, Rung::full, false,
     false, true},
    {"aside beside a spanning region, narrow", 600, false, false, &spanningWithAside, true,
     Rung::sidebarOverlaid, false, true, true},
    {"no regions, base width alone", 900, false, false, &none, true, Rung::full, false, false, false},
};

class ShellRungs : public ::testing::TestWithParam<RungCase> {};

TEST_P(ShellRungs, GiveUpTheAsideThenTheDockedSidebar) {
    const auto& c = GetParam();
    const auto arrangement =
        ShellLayout::arrange(c.width, c.sidebarOpen, c.floats, *c.regions, c.asideWanted);
    EXPECT_EQ(arrangement.rung, c.rung);
    EXPECT_EQ(arrangement.sidebarBeside(), c.beside);
    EXPECT_EQ(arrangement.sidebarOverlays(), c.overlays);
    const auto placements = ShellLayout::place(*c.regions, arrangement);
    // Both hand-made lists put invitations in the aside and nowhere else, so finding that content
    // means the aside was placed.
    const bool asidePlaced = std::any_of(placements.begin(), placements.end(), [](const ShellPlacement& p) {
        return p.content == Content::invitations;
    });
    EXPECT_EQ(asidePlaced, c.asidePlaced);
}

INSTANTIATE_TEST_SUITE_P(Widths, ShellRungs, ::testing::ValuesIn(rungCases), CaseName());

TEST(ShellPlacements, SpanTheirSlotsAndMarkTheEnds) {
    const ShellArrangement full{};
    using P = ShellPlacement;
    // A placement holds its first slot, the number of slots it spans, its content, and whether it
    // is the first and the last one in the row. The end marks follow the placed regions, not the
    // slots: the calendar's grid ends at the secondary slot and is still marked last.
    EXPECT_EQ(ShellLayout::place(ShellSurface::mail().regions, full),
              (std::vector<P>{{Slot::primary, 1, Content::messageList, true, false},
                              {Slot::secondary, 1, Content::readingPane, false, true}}));
    EXPECT_EQ(ShellLayout::place(ShellSurface::calendar().regions, full),
              (std::vector<P>{{Slot::primary, 2, Content::weekGrid, true, true}}));
    EXPECT_EQ(ShellLayout::place(ShellSurface::tasks().regions, full),
              (std::vector<P>{{Slot::primary, 3, Content::tasks, true, true}}));
    EXPECT_TRUE(ShellLayout::place({}, full).empty());

    ShellPlacements shown;
    int notified = 0;
    auto subscription = shown.changes().subscribe([&] { ++notified; });
    shown.setPlacements(ShellLayout::place(ShellSurface::mail().regions, full));
    // A separately built list with the same values, so the comparison has to be by value. The one
    // notification comes from the change from empty to two placements.
    shown.setPlacements(ShellLayout::place(ShellSurface::mail().regions, full));
    EXPECT_EQ(notified, 1) << "an equal list notifies nobody";
    EXPECT_EQ(shown.placement(Content::readingPane)->slot, Slot::secondary);
    EXPECT_FALSE(shown.placement(Content::weekGrid));
}

TEST(ShellItems, FollowTheSurfaceTable) {
    using K = ShellItem::Kind;
    EXPECT_EQ(ShellItems::items({ViewKind::mail, false}),
              (std::vector<ShellItem>{ShellItem::sidebarOf(ShellSidebarContent::folders),
                                      ShellItem::of(K::contentList, Content::messageList),
                                      ShellItem::of(K::detail, Content::readingPane)}));
    // A lone region becomes the detail, not a content list, and a view without a sidebar gets no
    // sidebar item.
    EXPECT_EQ(ShellItems::items({ViewKind::tasks, false}),
              (std::vector<ShellItem>{ShellItem::of(K::detail, Content::tasks)}));
    for (auto view : ViewKinds::allCases)
        EXPECT_EQ(ShellItems::items({view, true}),
                  (std::vector<ShellItem>{ShellItem::sidebarOf(ShellSidebarContent::settings),
                                          ShellItem::of(K::detail, Content::settings)}))
            << "settings replace every view";
    EXPECT_TRUE(ShellItems::items({}, std::nullopt).empty());
    EXPECT_EQ(ShellItems::items(threeColumns, ShellSidebarContent::folders),
              (std::vector<ShellItem>{ShellItem::sidebarOf(ShellSidebarContent::folders),
                                      ShellItem::of(K::contentList, Content::messageList),
                                      ShellItem::of(K::detail, Content::readingPane),
                                      ShellItem::of(K::inspector, Content::invitations)}));
    for (auto view : ViewKinds::allCases)
        EXPECT_FALSE((ActiveSurface{view, false}.hasPanel())) << "no shipped surface has a side panel";
}

TEST(SidebarOnScreen, FollowsTheSurfaceTheWishTheWidthAndTheDismissal) {
    ScratchSettings scratch;
    ShellState state(scratch.settings, ShellSurface::allIDs());
    const ActiveSurface mail{ViewKind::mail, false};
    // With no width known yet, the default wish for an open sidebar decides.
    EXPECT_TRUE(ShellLayout::sidebarOnScreen(mail, std::nullopt, state));
    EXPECT_FALSE(ShellLayout::sidebarOnScreen({ViewKind::tasks, false}, 2000, state)) << "tasks have none";
    EXPECT_TRUE(ShellLayout::sidebarOnScreen({ViewKind::tasks, true}, 2000, state)) << "settings have one";

    state.dismissFloatingSidebar();
    // The same dismissal gives two results: 1179 is just enough to dock, while 1000 falls short
    // and makes the sidebar float.
    EXPECT_TRUE(ShellLayout::sidebarOnScreen(mail, 1179, state)) << "docked: a dismissal does not count";
    EXPECT_FALSE(ShellLayout::sidebarOnScreen(mail, 1000, state)) << "floating and dismissed";

    state.setAlwaysOverlay(true);
    // Clears the dismissal made above, which would otherwise still hide the overlaid sidebar.
    state.showSidebar();
    EXPECT_TRUE(ShellLayout::sidebarOnScreen(mail, std::nullopt, state));
    state.dismissFloatingSidebar();
    EXPECT_FALSE(ShellLayout::sidebarOnScreen(mail, std::nullopt, state));
    state.hideSidebar();
    // With the dismissal gone, the closed wish is the one reason left for the sidebar to be
    // absent.
    state.clearFloatingSidebarDismissal();
    EXPECT_FALSE(ShellLayout::sidebarOnScreen(mail, 2000, state)) << "closed";
}

} // namespace
} // namespace tolmo::testing
