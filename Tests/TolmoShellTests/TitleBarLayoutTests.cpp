/*
 * Checks the arithmetic that lays out the title bar, along with the view switch and the inset of
 * the floating sidebar. From the window width and the widths of the button groups, fit() decides
 * whether the switch shows and how wide the pill may be; pill() places a pill around a given
 * centre and keeps it off the edges.
 */
#include "TolmoShell/TitleBarLayout.h"

#include <gtest/gtest.h>

namespace tolmo::testing {
namespace {

TEST(TitleBarFit, ShowsTheSwitchOnlyWhereTheWiderGroupFitsTwiceBesideTheNarrowPill) {
    const auto groups = TitleBarGroups::toolbar(150); // trailing with the switch: 394.5
    // In order: the leading group, the trailing group with the switch, and the trailing group
    // without it.
    ASSERT_EQ(groups, (TitleBarGroups{292, 394.5, 236}));
    struct Case {
        std::optional<double> width;
        TitleBarFit fit;
    };
    // The pill gets the window width minus twice the wider group, held between 220 and 460. At
    // 1044 that is 1044 − 789 = 255; at 700 it is 700 − 584 = 116, raised to 220. Dropping the
    // switch frees room, so the pill jumps from 220 to 424.5 as the window shrinks from 1009 to
    // 1008.5.
    const Case cases[] = {
        {std::nullopt, {true, 460}},
        {1009, {true, 220}},      // 2 × 394.5 = 789 = 1009 − 220: equality shows the
                                  // switch
        {1008.5, {false, 424.5}}, // without the switch the leading group, 292, is reserved
        {1000, {false, 416}},
        {804, {false, 220}},
        {700, {false, 220}}, // never narrower
        {1044, {true, 255}},
        {1300, {true, 460}},
        {2000, {true, 460}}, // never wider
    };
    for (const auto& c : cases)
        EXPECT_EQ(TitleBarLayout::fit(c.width, groups), c.fit) << c.width.value_or(-1);
}

TEST(TitleBarFit, PlacesThePillOnTheWindowsCentre) {
    using Span = TitleBarLayout::Span;
    // Centred, the pill starts at 500 − 460 / 2 = 270. In the next case it has to end 8 before the
    // edge, so it starts at 600 − 8 − 220 = 372.
    EXPECT_EQ(TitleBarLayout::pill(0, 1000, 500, 460), (Span{270, 460}));
    EXPECT_EQ(TitleBarLayout::pill(0, 600, 500, 460), (Span{372, 220})) << "too near the edge: moved inward";
    EXPECT_EQ(TitleBarLayout::pill(0, 236, 118, 460), (Span{8, 220}));
    EXPECT_EQ(TitleBarLayout::pill(0, 1000, 500, 300), (Span{350, 300})) << "no wider than asked";
    // This pill ends at 228, beyond the room of 200: the minimum width and the leading margin of 8
    // win over the far edge.
    EXPECT_EQ(TitleBarLayout::pill(0, 200, 100, 460), (Span{8, 220}))
        << "narrower room keeps 220 from the edge";
}

TEST(ViewSwitch, ChoosesTheShownViewOfThree) {
    EXPECT_EQ(ViewSwitchChoice::choices(ViewKind::calendar),
              (std::vector<ViewSwitchChoice>{
                  {ViewKind::mail, false}, {ViewKind::calendar, true}, {ViewKind::tasks, false}}));
    EXPECT_EQ(ViewKinds::commandID(ViewKind::mail), CommandID("inbox.open"));
    EXPECT_EQ(ViewKinds::commandID(ViewKind::tasks), CommandID("tasks.open"));
    EXPECT_EQ(ViewKinds::fromID("calendar"), ViewKind::calendar);
    EXPECT_FALSE(ViewKinds::fromID("Calendar"));
}

TEST(FloatingSidebar, TopInsetIsNeverNegative) {
    // Eight is taken off and the result stops at zero: 52 gives 44, while 3 would give −5.
    EXPECT_EQ(floatingSidebarTopInset(52), 44);
    EXPECT_EQ(floatingSidebarTopInset(8), 0);
    EXPECT_EQ(floatingSidebarTopInset(3), 0);
    EXPECT_EQ(floatingSidebarTopInset(-20), 0);
}

} // namespace
} // namespace tolmo::testing
