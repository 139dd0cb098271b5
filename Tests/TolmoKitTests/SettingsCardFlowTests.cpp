/*
 * Tests how settings cards are laid out in columns for a given width. columnCount says how many
 * columns fit, capped by the number of cards; columnWidth shares out what the spacing leaves, up
 * to a maximum; arrangement stacks cards of given heights and returns their frames and the total
 * height. The cases run from ordinary widths to values that would upset the division or the
 * conversion to int.
 */
#include "TolmoCommon/Kit/DesignTokens.h"
#include "TolmoCommon/Kit/SettingsCardFlow.h"

#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>

namespace tolmo {

// GoogleTest finds PrintTo by argument-dependent lookup in the namespace of Rect; inside the
// unnamed namespace it would not be found.
void PrintTo(const Rect& r, std::ostream* out) {
    *out << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
}

namespace {

using ::testing::ElementsAre;

constexpr double infinity = std::numeric_limits<double>::infinity();

// The expected numbers below rest on a minimum of 420, a maximum of 1200 and a spacing of 20.
const SettingsCardFlow settingsFlow{DesignTokens::Metrics::settingsFlowMinColumnWidth,
                                    DesignTokens::Metrics::settingsFlowMaxColumnWidth,
                                    DesignTokens::Metrics::settingsFlowSpacing};

TEST(SettingsCardFlow, ColumnsAppearAtTheirBoundaryWidths) {
    struct Case {
        double width;
        int cards;
        int columns;
        double columnWidth;
    };
    // n columns need 420n + 20(n - 1), so two fit from 860 and three from 1300. At 1299 two
    // columns share 1299 - 20, which is 639.5 each. One card at 2000 stops at 1200.
    for (const Case& c : {
             Case{859, 2, 1, 859}, Case{860, 2, 2, 420}, Case{860, 1, 1, 860}, Case{1299, 3, 2, 639.5},
             Case{1300, 3, 3, 420}, Case{2000, 1, 1, 1200}, Case{2000, 3, 3, (2000 - 40) / 3.0},
             Case{300, 4, 1, 300}, // one column may be narrower than the minimum
         }) {
        EXPECT_EQ(settingsFlow.columnCount(c.width, c.cards), c.columns) << c.width << " " << c.cards;
        EXPECT_DOUBLE_EQ(settingsFlow.columnWidth(c.width, c.cards), c.columnWidth)
            << c.width << " " << c.cards;
    }
}

TEST(SettingsCardFlow, WidthsThatAreNotPositiveGiveOneMinimumColumn) {
    // NaN compares false with everything and infinity is greater than 0, so a plain width <= 0
    // would catch neither.
    for (double width : {0.0, -5.0, infinity, -infinity, std::nan("")}) {
        EXPECT_EQ(settingsFlow.columnCount(width, 3), 1) << width;
        EXPECT_EQ(settingsFlow.columnWidth(width, 3), 420) << width;
        const auto arrangement = settingsFlow.arrangement(width, {100, 50});
        EXPECT_THAT(arrangement.frames, ElementsAre(Rect{0, 0, 420, 100}, Rect{0, 120, 420, 50})) << width;
        EXPECT_EQ(arrangement.height, 170) << width;
    }
    EXPECT_EQ(settingsFlow.columnCount(2000, 0), 1);
    EXPECT_EQ(settingsFlow.columnCount(2000, -3), 1);
}

TEST(SettingsCardFlow, ExtremeWidthsAndFlowsNeverOverflowTheCount) {
    // The quotient is far beyond int, where a direct conversion is undefined, so it has to be
    // limited to the card count first.
    EXPECT_EQ(settingsFlow.columnCount(1e300, 3), 3);
    EXPECT_EQ(settingsFlow.columnCount(std::numeric_limits<double>::max(), 1000), 1000);
    // A flow whose minimum and spacing are zero divides by zero.
    const SettingsCardFlow degenerate{0, 100, 0};
    // 500 / 0 is infinity, which ends as the four cards; a share of 125 is then cut to the maximum
    // of 100.
    EXPECT_EQ(degenerate.columnCount(500, 4), 4);
    EXPECT_EQ(degenerate.columnWidth(500, 4), 100);
    const SettingsCardFlow negative{-100, 100, 20};
    EXPECT_EQ(negative.columnCount(500, 4), 1);
}

TEST(SettingsCardFlow, CardsGoToTheShortestColumnLeftmostOnTies) {
    // The third card goes below the one of height 50: its top is 50 + 20 = 70 and its end 140,
    // which is the height of the whole.
    auto twoColumns = settingsFlow.arrangement(860, {100, 50, 70});
    EXPECT_THAT(twoColumns.frames,
                ElementsAre(Rect{0, 0, 420, 100}, Rect{440, 0, 420, 50}, Rect{440, 70, 420, 70}));
    EXPECT_EQ(twoColumns.height, 140);

    auto tie = settingsFlow.arrangement(860, {100, 100, 30});
    EXPECT_THAT(tie.frames, ElementsAre(Rect{0, 0, 420, 100}, Rect{440, 0, 420, 100}, Rect{0, 120, 420, 30}));
    EXPECT_EQ(tie.height, 150);
}

TEST(SettingsCardFlow, TheBlockIsCentred) {
    EXPECT_THAT(settingsFlow.arrangement(2000, {80}).frames, ElementsAre(Rect{400, 0, 1200, 80}));
    const double column = (2000 - 40) / 3.0;
    EXPECT_THAT(settingsFlow.arrangement(2000, {1, 2, 3}).frames,
                ElementsAre(Rect{0, 0, column, 1}, Rect{column + 20, 0, column, 2},
                            Rect{2 * (column + 20), 0, column, 3}));
}

TEST(SettingsCardFlow, NoCardsAndUnusableHeights) {
    EXPECT_EQ(settingsFlow.arrangement(900, {}), SettingsCardFlow::Arrangement{});
    // NaN, negative and infinite heights count as 0, but such a card keeps its frame and its gap
    // of 20, so frames still match cards by index.
    const auto bad = settingsFlow.arrangement(500, {std::nan(""), -40, infinity, 10});
    EXPECT_THAT(bad.frames, ElementsAre(Rect{0, 0, 500, 0}, Rect{0, 20, 500, 0}, Rect{0, 40, 500, 0},
                                        Rect{0, 60, 500, 10}));
    EXPECT_EQ(bad.height, 70);
}

} // namespace
} // namespace tolmo
