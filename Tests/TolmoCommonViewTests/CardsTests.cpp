/*
 * Checks the look of the two card widgets and the tokens behind them: the outline, margins and
 * painted edge of SlotCard, the heading and content area of SettingsCard, and the colours and
 * fonts that ViewTokens makes from design tokens. Shapes are probed by points, painting by grabbed
 * pixels, and the rest through Qt's own getters.
 */
#include "TolmoCommon/Views/SettingsCard.h"
#include "TolmoCommon/Views/SlotCard.h"
#include "TolmoCommon/Views/TokenText.h"
#include "TolmoCommon/Views/ViewTokens.h"
#include "TolmoCommon/Views/WindowPalette.h"

#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <gtest/gtest.h>

namespace tolmo {
namespace {

TEST(SlotCard, FlatSidesHaveSquareCornersAndNoLeadingGap) {
    QRectF card(0, 0, 100, 60);
    for (auto [flatLeading, flatTrailing] :
         {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
        auto shape = SlotCard::shape(card, flatLeading, flatTrailing);
        // A point half a pixel in from a corner lies inside the shape just when that corner is
        // square, since rounding cuts it away. The leading flag governs both left corners, the
        // trailing flag both right ones.
        EXPECT_EQ(shape.contains(QPointF(0.5, 0.5)), flatLeading);
        EXPECT_EQ(shape.contains(QPointF(0.5, 59.5)), flatLeading);
        EXPECT_EQ(shape.contains(QPointF(99.5, 0.5)), flatTrailing);
        EXPECT_EQ(shape.contains(QPointF(99.5, 59.5)), flatTrailing);
        EXPECT_TRUE(shape.contains(QPointF(50, 30)));

        SlotCard slot(new QLabel(QStringLiteral("Inbox")), flatLeading, flatTrailing);
        QMargins margins = slot.layout()->contentsMargins();
        EXPECT_EQ(margins.left(), flatLeading ? 0 : 11);
        EXPECT_EQ(margins.bottom(), 13);
        EXPECT_EQ(margins.right(), 0);
    }
    EXPECT_EQ(SlotCard::gap(), 11);
}

TEST(SlotCard, DrawsTheControlGroundWithAHairlineInsideItsEdge) {
    SlotCard slot(new QWidget, false, false);
    slot.resize(200, 113);
    QImage picture = slot.surface()->grab().toImage();
    // The expected ground is looked up in the appearance the slot itself has, so the test holds on
    // a light or a dark desktop.
    auto appearance = ViewTokens::appearance(slot);
    QColor ground = WindowPalette::colour(SystemColour::controlBackground, appearance);
    EXPECT_EQ(picture.pixelColor(100, 50).rgb(), ground.rgb());
    // The top row is the hairline over the ground; the row under it is ground again.
    EXPECT_NE(picture.pixelColor(100, 0).rgb(), ground.rgb());
    EXPECT_EQ(picture.pixelColor(100, 1).rgb(), ground.rgb());
    // One device pixel in logical units: at a pixel ratio of 2 the hairline is 0.5 wide.
    EXPECT_EQ(ViewTokens::hairline(slot), 1.0 / slot.devicePixelRatioF());
}

TEST(SettingsCard, HeadsItsContentWithTheTitleUpperCased) {
    auto* action = new QPushButton(QStringLiteral("Add account"));
    SettingsCard card(QStringLiteral("Comptes d'été & ß"), action);
    auto* heading = card.findChild<TokenText*>();
    ASSERT_NE(heading, nullptr);
    // Upper-casing can lengthen the text, as ß becomes SS, and the accents are kept.
    EXPECT_EQ(heading->text(), QStringLiteral("COMPTES D'ÉTÉ & SS"));
    EXPECT_EQ(heading->font().pixelSize(), 11);
    EXPECT_EQ(heading->font().weight(), QFont::DemiBold);
    EXPECT_NEAR(heading->font().letterSpacing(), 0.44, 1.0 / 64) << "Qt keeps spacing in 64ths of a pixel";
    // The card has become the button's parent, so Qt deletes the button with it.
    EXPECT_EQ(action->parentWidget(), &card);
    card.addContent(new QLabel(QStringLiteral("ada@example.com")));
    // The heading and the action are not counted: content() holds just what addContent was given.
    EXPECT_EQ(card.content()->count(), 1);
    EXPECT_EQ(card.content()->contentsMargins(), QMargins(16, 8, 16, 16));
    EXPECT_EQ(card.content()->spacing(), 8);
}

TEST(ViewTokens, ColoursAndFontsOfTheTokens) {
    // rgba() reads as alpha, red, green, blue. The first two colours are opaque (FF); the
    // selection is translucent, with alpha 38 in hex.
    EXPECT_EQ(ViewTokens::colour(DesignTokens::Palette::textTertiary, Appearance::light).rgba(), 0xFF8A8A94u);
    EXPECT_EQ(ViewTokens::colour(DesignTokens::Palette::textTertiary, Appearance::dark).rgba(), 0xFF67676Fu);
    EXPECT_EQ(ViewTokens::colour(DesignTokens::Palette::selection, Appearance::dark).rgba(), 0x383B6BF0u);
    // Channels from 0 to 1 are scaled to 255 and rounded: 0.5 gives 127.5, so 128.
    EXPECT_EQ(ViewTokens::colour(DataColour{1, 0.5, 0}).rgb(), qRgb(255, 128, 0));
    QFont heading = ViewTokens::font(DesignTokens::TypeRole::heading);
    EXPECT_EQ(heading.pixelSize(), 26);
    EXPECT_EQ(heading.weight(), QFont::DemiBold);
    EXPECT_DOUBLE_EQ(heading.letterSpacing(), 0);
    EXPECT_EQ(ViewTokens::font(DesignTokens::TypeRole::caption).weight(), QFont::Normal);
    EXPECT_EQ(ViewTokens::appearance(WindowPalette::of(Appearance::dark)), Appearance::dark);
    EXPECT_EQ(ViewTokens::appearance(WindowPalette::of(Appearance::light)), Appearance::light);
}

} // namespace
} // namespace tolmo
