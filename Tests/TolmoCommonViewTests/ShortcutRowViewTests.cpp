/*
 * Builds shortcut rows and key caps without showing them and reads the texts of their child
 * widgets. A row gives each chord one cap with the chord's whole text, while a KeyCapRow splits a
 * single chord into one cap per key.
 */
#include "TolmoCommon/Views/KeyCap.h"
#include "TolmoCommon/Views/ShortcutRowView.h"
#include "TolmoCommon/Views/TokenText.h"
#include "TolmoKeyboardTests/KeyboardTesting.h"

#include <QGraphicsOpacityEffect>
#include <gtest/gtest.h>

namespace tolmo {
namespace {

using namespace tolmo::testing;

// Goes through all descendants and picks the caps by dynamic_cast, which works whether or not
// KeyCap declares Q_OBJECT.
std::vector<QString> capTexts(const QWidget& widget) {
    std::vector<QString> texts;
    for (auto* cap : widget.findChildren<QWidget*>())
        if (auto* key = dynamic_cast<KeyCap*>(cap))
            texts.push_back(key->text());
    return texts;
}

TEST(ShortcutRowView, OneCapPerChordInTheRowsOrder) {
    ShortcutRowView row({"mail.send", "Send", {chord("cmd+return"), chord("cmd+shift+d")}, true, true});
    EXPECT_EQ(capTexts(row), (std::vector<QString>{"Ctrl+Return", "Ctrl+Shift+D"}));
    EXPECT_EQ(row.graphicsEffect(), nullptr);
    EXPECT_TRUE(row.toolTip().isEmpty());
    EXPECT_EQ(row.height(), 33);
}

TEST(ShortcutRowView, AnUnboundRowSaysSoAndAnUnavailableOneIsDimmed) {
    // Without chords the row has no cap but a second text in their place.
    ShortcutRowView row({"mail.find", "Find in message", {}, false, true});
    EXPECT_TRUE(capTexts(row).empty());
    std::vector<QString> texts;
    for (auto* child : row.findChildren<QWidget*>())
        if (auto* text = dynamic_cast<TokenText*>(child))
            texts.push_back(text->text());
    EXPECT_EQ(texts, (std::vector<QString>{"Find in message", "Not assigned"}));
    auto* dimmed = dynamic_cast<QGraphicsOpacityEffect*>(row.graphicsEffect());
    // The opacity is read through this pointer, so a row without the effect ends the test here.
    ASSERT_NE(dimmed, nullptr);
    EXPECT_DOUBLE_EQ(dimmed->opacity(), 0.42);
    EXPECT_EQ(row.toolTip(), QStringLiteral("Not available yet"));
}

TEST(KeyCap, ACapIsAtLeastItsMinimumWidthAndGrowsWithItsText) {
    KeyCap narrow(QStringLiteral("K")), wide(QStringLiteral("Ctrl+Shift+Backspace"));
    // "K" needs less room than the minimum, so the minimum of 24 is what shows.
    EXPECT_EQ(narrow.sizeHint().width(), 24);
    EXPECT_GT(wide.sizeHint().width(), 24);
    EXPECT_EQ(narrow.font().pixelSize(), 11);
    KeyCapRow caps(chord("ctrl+cmd+shift+k"));
    // The stored "ctrl" is Meta to Qt and "cmd" is Ctrl, so the first two caps read Meta and Ctrl.
    EXPECT_EQ(capTexts(caps), (std::vector<QString>{"Meta", "Ctrl", "Shift", "K"}));
}

} // namespace
} // namespace tolmo
