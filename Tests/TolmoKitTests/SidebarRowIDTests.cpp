/*
 * Tests the identity of a sidebar row, which can wrap values of different types, and the
 * collection that keeps the last reported frame of each row. An identity serves as a key in hash
 * maps and for SidebarRowFrames, and hands itself to a SidebarScroller when asked to scroll.
 * topRow picks from the collected frames the row that leads the visible part.
 */
#include "TolmoCommon/Kit/SidebarRowID.h"

#include <gtest/gtest.h>
#include <string>
#include <unordered_map>
#include <vector>

namespace tolmo {
namespace {

// Records what a row asked it to scroll to.
struct RecordingList : SidebarScroller {
    std::vector<std::pair<SidebarRowID, RowAnchor>> asked;
    void scrollTo(const SidebarRowID& row, RowAnchor anchor) override { asked.emplace_back(row, anchor); }
};

TEST(SidebarRowID, EqualByIdentityOfOneTypeOnly) {
    SidebarRowID seven(7), sevenAgain(7), eight(8), sevenText(std::string("7")), sevenLong(7L);
    EXPECT_EQ(seven, sevenAgain);
    EXPECT_EQ(seven.hash(), sevenAgain.hash());
    EXPECT_NE(seven, eight);
    EXPECT_NE(seven, sevenText);
    EXPECT_NE(seven, sevenLong) << "an int and a long are identities of two kinds";
    // ASSERT ends the test here because the next line dereferences the pointer; as gives null for
    // a type other than the stored one.
    ASSERT_NE(seven.as<int>(), nullptr);
    EXPECT_EQ(*seven.as<int>(), 7);
    EXPECT_EQ(seven.as<std::string>(), nullptr);

    std::unordered_map<SidebarRowID, int> rows;
    rows[seven] = 1;
    rows[sevenAgain] = 2;
    rows[sevenText] = 3;
    // seven and sevenAgain are one key, so the second write replaced 1 by 2; the text "7" is the
    // other entry.
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.at(SidebarRowID(7)), 2);

    RecordingList list;
    sevenText.scroll(list, RowAnchor::top);
    ASSERT_EQ(list.asked.size(), 1u);
    EXPECT_EQ(list.asked[0].first, SidebarRowID(std::string("7")));
    EXPECT_EQ(list.asked[0].second, RowAnchor::top);
}

TEST(SidebarRowFrames, ALaterReportOfARowReplacesItsFrame) {
    SidebarRowFrames first;
    first.report(SidebarRowID(1), {0, 0, 200, 24});
    first.report(SidebarRowID(2), {0, 24, 200, 24});
    first.report(SidebarRowID(1), {0, 48, 200, 24});
    EXPECT_EQ(first.size(), 2u);
    EXPECT_EQ(first.frame(SidebarRowID(1)), (Rect{0, 48, 200, 24}));

    SidebarRowFrames next;
    next.report(SidebarRowID(2), {0, 96, 200, 24});
    next.report(SidebarRowID(3), {0, 120, 200, 24});
    // For a row that both hold, the merged-in frame wins: row 2 moves from y 24 to 96. Row 3 is
    // new, which makes three.
    first.merge(next);
    EXPECT_EQ(first.size(), 3u);
    EXPECT_EQ(first.frame(SidebarRowID(2)), (Rect{0, 96, 200, 24}));
    EXPECT_EQ(first.frame(SidebarRowID(9)), std::nullopt);
}

TEST(SidebarRowFrames, TheTopRowIsTheFirstWhoseTopIsAtOrBelowTheVisibleTop) {
    SidebarRowFrames frames;
    frames.report(SidebarRowID(1), {0, -48, 200, 24});   // scrolled away above
    frames.report(SidebarRowID(2), {0, -24.4, 200, 24}); // its top is above the visible top
    frames.report(SidebarRowID(3), {0, -0.4, 200, 24});  // within half a pixel of it
    frames.report(SidebarRowID(4), {0, 23.6, 200, 24});
    // Tops are measured from the visible top. Row 2 at -24.4 is out; row 3 at -0.4 is within the
    // half pixel allowed and comes before row 4 at 23.6.
    EXPECT_EQ(frames.topRow(48), SidebarRowID(3));
    EXPECT_EQ(frames.topRow(0.5), std::nullopt) << "at the very top nothing is kept";
    EXPECT_EQ(frames.topRow(0), std::nullopt);

    SidebarRowFrames above;
    above.report(SidebarRowID(1), {0, -30, 200, 24});
    EXPECT_EQ(above.topRow(100), std::nullopt);
    EXPECT_EQ(SidebarRowFrames().topRow(100), std::nullopt);
}

} // namespace
} // namespace tolmo
