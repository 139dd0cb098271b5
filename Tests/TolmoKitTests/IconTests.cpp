/*
 * Checks the icon list against the names derived from it, and the point size an icon takes in each
 * place. Every icon goes from value to raw text and back, while asset and source names are checked
 * by sample. IconSize values come from factory functions and are compared by points and with each
 * other.
 */
#include "TolmoCommon/Kit/Icon.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace tolmo {
namespace {

TEST(Icon, RawValueIsTheCaseNameAndReadsBackExactly) {
    std::set<std::string_view> seen;
    for (Icon icon : allIcons()) {
        EXPECT_EQ(fromRawValue<Icon>(rawValue(icon)), icon) << rawValue(icon);
        // insert reports false in second when the text is already in the set, so two icons with
        // one raw value fail here.
        EXPECT_TRUE(seen.insert(rawValue(icon)).second) << rawValue(icon);
    }
    // Count, first and last pin the list, so an icon added or put at either end has to be matched
    // here.
    EXPECT_EQ(allIcons().size(), 65u);
    EXPECT_EQ(allIcons().front(), Icon::inbox);
    EXPECT_EQ(allIcons().back(), Icon::link);
    EXPECT_EQ(fromRawValue<Icon>("replyAll"), Icon::replyAll);
    for (std::string_view text : {"reply-all", "ReplyAll", "replyall", "", "replyAll "})
        EXPECT_EQ(fromRawValue<Icon>(text), std::nullopt) << text;
}

TEST(Icon, AssetAndSourceNames) {
    EXPECT_EQ(assetName(Icon::heading2), "heading2Icon");
    EXPECT_EQ(assetName(Icon::listOrdered), "listOrderedIcon");
    EXPECT_EQ(lucideName(Icon::replyAll), "reply-all");
    EXPECT_EQ(lucideName(Icon::textSize), "a-arrow-up");
    EXPECT_EQ(lucideName(Icon::inbox), "inbox");
    // Two icons share one drawing.
    EXPECT_EQ(lucideName(Icon::fileCalendar), lucideName(Icon::calendar));
}

TEST(IconSize, PointsByPlace) {
    struct Case {
        IconSize size;
        double points;
    };
    for (const Case& c :
         {Case{IconSize::sidebar(SidebarRowSize::small), 16},
          Case{IconSize::sidebar(SidebarRowSize::medium), 20},
          Case{sidebarIconSize(SidebarRowSize::large), 24}, Case{IconSize::toolbar(), 16},
          Case{IconSize::viewSwitch(), 14}, Case{IconSize::menuBar(), 16}, Case{IconSize::rowButton(), 14}})
        EXPECT_EQ(c.size.points(), c.points) << int(c.size.place());
    EXPECT_NE(IconSize::sidebar(SidebarRowSize::small), IconSize::sidebar(SidebarRowSize::large));
    EXPECT_EQ(IconSize::toolbar(), IconSize::toolbar());
    // Both measure 16 points and still differ, so equality does not go by the points alone.
    EXPECT_NE(IconSize::toolbar(), IconSize::menuBar());
}

} // namespace
} // namespace tolmo
