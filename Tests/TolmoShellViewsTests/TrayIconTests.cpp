/*
 * Triggers the tray menu's actions and checks the tooltip and the painted icon for several badges.
 * The badge is an optional text: with no value the tooltip and picture are bare, with one the text
 * is used as given, which is how "9+" can appear. Menu, icon and picture are reached directly, so
 * no click on a desktop tray is needed.
 */
#include "TolmoShell/Views/TrayIcon.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

using namespace tolmo;

namespace {

TEST(TrayIcon, ItsMenuOpensTheWindowOrQuits) {
    int opened = 0;
    int quits = 0;
    TrayIcon tray([&] { ++opened; }, [&] { ++quits; });
    const auto actions = tray.menu().actions();
    // Stops the test when the count is off, since the entries are indexed below.
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Open tolmo"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Quit tolmo"));
    EXPECT_TRUE(actions[0]->shortcut().isEmpty()) << "keys reach commands through the key filter only";
    actions[0]->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(quits, 0);
    actions[1]->trigger();
    EXPECT_EQ(quits, 1);
}

TEST(TrayIcon, TheTooltipAndThePictureFollowTheBadge) {
    TrayIcon tray([] {}, [] {});
    EXPECT_EQ(tray.icon().toolTip(), QStringLiteral("tolmo"));
    tray.show(std::optional<std::string>("3"));
    EXPECT_EQ(tray.icon().toolTip(), QStringLiteral("tolmo, 3 unread"));
    tray.show(std::optional<std::string>("9+"));
    EXPECT_EQ(tray.icon().toolTip(), QStringLiteral("tolmo, 9+ unread"));
    // Taking the badge away must bring the bare tooltip back and not leave the last count.
    tray.show(std::nullopt);
    EXPECT_EQ(tray.icon().toolTip(), QStringLiteral("tolmo"));
}

// The count is painted on the icon's top right corner, in the badge's red; without one the corner stays
// the bare icon.
TEST(TrayIcon, TheCountIsPaintedOnTheIconsCorner) {
    const auto reddish = [](const QImage& image) {
        int red = 0;
        // In a 32 pixel picture this covers rows 0 to 9 and columns 21 to 31, 110 pixels in all,
        // of which more than 20 must be red for "3".
        for (int y = 0; y < image.height() / 3; ++y)
            for (int x = image.width() * 2 / 3; x < image.width(); ++x) {
                const QColor colour = image.pixelColor(x, y);
                red += colour.alpha() > 200 && colour.red() > 200 && colour.green() < 120;
            }
        return red;
    };
    const QImage bare = TrayIcon::picture(std::nullopt, 32).toImage();
    const QImage three = TrayIcon::picture(std::optional<std::string>("3"), 32).toImage();
    EXPECT_EQ(reddish(bare), 0);
    EXPECT_GT(reddish(three), 20);
    EXPECT_NE(three, TrayIcon::picture(std::optional<std::string>("9+"), 32).toImage()) << "the text shows";
}

} // namespace
