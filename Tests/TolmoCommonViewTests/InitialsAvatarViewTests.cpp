/*
 * Checks the avatar drawn for a sender: which initials it picks from the name or address, how
 * large they are, and that they are painted in white on a disc whose colour follows the name.
 */
#include "TolmoCommon/Views/InitialsAvatarView.h"

#include <QImage>
#include <gtest/gtest.h>

namespace tolmo {
namespace {

struct AvatarCase {
    std::optional<std::string> name;
    std::string address;
    QString letters;
};

// A missing or blank name falls back to the address, where j.doe gives JD; with neither, a
// question mark stands in.
TEST(InitialsAvatarView, DrawsTheLettersOnADiscInTheColourOfTheName) {
    const AvatarCase cases[] = {
        {"Ada Lovelace", "ada@example.com", "AL"},
        {"Jean-Luc Picard", "captain@example.com", "JP"},
        {std::nullopt, "j.doe@example.com", "JD"},
        {"  ", "x@example.com", "X"},
        {"", "", "?"},
    };
    for (const auto& c : cases) {
        InitialsAvatarView avatar(32, c.name, c.address);
        EXPECT_EQ(avatar.letters(), c.letters) << c.address;
        EXPECT_EQ(avatar.letterFont().pixelSize(), 12) << "36% of 32, rounded";
        EXPECT_EQ(avatar.sizeHint(), QSize(32, 32));

        avatar.resize(32, 32);
        QImage picture = avatar.grab().toImage();
        // Inside the disc, clear of the letters, is the disc's colour; the corners stay clear.
        EXPECT_EQ(picture.pixelColor(16, 3).rgb(), avatar.colour().rgb()) << c.address;
        EXPECT_NE(picture.pixelColor(0, 0).rgb(), avatar.colour().rgb()) << c.address;
        bool white = false;
        // Scans the middle of the disc for one fully white pixel, since the smoothed edges of a
        // letter are blends.
        for (int x = 8; x < 24 && !white; ++x)
            for (int y = 10; y < 22 && !white; ++y)
                white = picture.pixelColor(x, y) == QColor(Qt::white);
        EXPECT_TRUE(white) << "the letters are white";
    }
}

TEST(InitialsAvatarView, OneNameAlwaysGetsOneColourAndOthersMostlyDiffer) {
    // Same name, different addresses: the address has no say in the colour.
    InitialsAvatarView first(28, "Ada Lovelace", "a@example.com"), again(28, "Ada Lovelace", "b@example.com");
    InitialsAvatarView other(28, "Grace Hopper", "g@example.com");
    EXPECT_EQ(first.colour(), again.colour());
    EXPECT_NE(first.colour(), other.colour());
    // 36% of 0 would be 0, which Qt refuses as a pixel size, so 1 is the least. For 28 it is
    // 10.08, so 10.
    EXPECT_EQ(InitialsAvatarView(0, "Ada", "").letterFont().pixelSize(), 1);
    EXPECT_EQ(first.letterFont().pixelSize(), 10);
    EXPECT_EQ(first.letterFont().weight(), QFont::DemiBold);
}

} // namespace
} // namespace tolmo
