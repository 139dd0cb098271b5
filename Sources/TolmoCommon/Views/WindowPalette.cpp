/*
 * Supplies the colours of both appearances from two constant tables plus the design tokens.
 * Surfaces and shading come from the tables, while text, accent and link colours come from the
 * tokens. The tables also hold the translucent colours that are handed out by name instead of
 * through a palette role.
 */
#include "TolmoCommon/Views/WindowPalette.h"

#include "TolmoCommon/Kit/DesignTokens.h"
#include "TolmoCommon/Views/ViewTokens.h"

namespace tolmo {
namespace {

using DesignTokens::Palette;

// The two tables below fill these fields by position, so adding or moving a field means changing
// both in step. Values are 0xAARRGGBB; the last two are translucent, such as 0x1F000000, black at
// 31/255 or about 12 percent.
struct Ground {
    QRgb window, base, alternateBase, button, light, midlight, mid, dark, shadow, separator, quaternaryFill;
};

constexpr Ground lightGround{0xFFF3F3F5, 0xFFFFFFFF, 0xFFF6F6F8, 0xFFFBFBFC, 0xFFFFFFFF, 0xFFEDEDF0,
                             0xFFC9C9CF, 0xFF9E9EA6, 0xFF5C5C66, 0x1F000000, 0x14000000};
constexpr Ground darkGround{0xFF1C1C20, 0xFF25252A, 0xFF2A2A30, 0xFF2E2E35, 0xFF4A4A53, 0xFF3A3A42,
                            0xFF34343B, 0xFF141417, 0xFF000000, 0x24FFFFFF, 0x1FFFFFFF};

const Ground& ground(Appearance appearance) {
    return appearance == Appearance::dark ? darkGround : lightGround;
}

} // namespace

QPalette WindowPalette::of(Appearance appearance) {
    const Ground& g = ground(appearance);
    auto token = [&](Palette colour) { return ViewTokens::colour(colour, appearance); };
    QPalette palette;
    // ViewTokens::appearance reads light or dark back from this colour. A dark window colour must
    // therefore keep a lightness below 128 and a light one 128 or more, or widgets would pick
    // tokens of the wrong appearance.
    palette.setColor(QPalette::Window, QColor::fromRgba(g.window));
    palette.setColor(QPalette::Base, QColor::fromRgba(g.base));
    palette.setColor(QPalette::AlternateBase, QColor::fromRgba(g.alternateBase));
    palette.setColor(QPalette::Button, QColor::fromRgba(g.button));
    palette.setColor(QPalette::Light, QColor::fromRgba(g.light));
    palette.setColor(QPalette::Midlight, QColor::fromRgba(g.midlight));
    palette.setColor(QPalette::Mid, QColor::fromRgba(g.mid));
    palette.setColor(QPalette::Dark, QColor::fromRgba(g.dark));
    palette.setColor(QPalette::Shadow, QColor::fromRgba(g.shadow));
    // setColor without a group writes the active, inactive and disabled groups alike. The disabled
    // colours must therefore be set after these, or they would be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
        palette.setColor(role, token(Palette::textPrimary));
    palette.setColor(QPalette::ToolTipBase, QColor::fromRgba(g.base));
    palette.setColor(QPalette::PlaceholderText, token(Palette::textTertiary));
    palette.setColor(QPalette::BrightText, QColor(Qt::white));
    palette.setColor(QPalette::Highlight, token(Palette::accent));
    palette.setColor(QPalette::HighlightedText, QColor(Qt::white));
    palette.setColor(QPalette::Link, token(Palette::accent));
    palette.setColor(QPalette::LinkVisited, token(Palette::accent));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, token(Palette::textTertiary));
    // A selection in a disabled widget turns grey, while its text stays white from the setting for
    // all groups above.
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor::fromRgba(g.mid));
    return palette;
}

QColor WindowPalette::colour(SystemColour colour, Appearance appearance) {
    const Ground& g = ground(appearance);
    switch (colour) {
    case SystemColour::separator:
        return QColor::fromRgba(g.separator);
    case SystemColour::controlBackground:
        return QColor::fromRgba(g.base);
    case SystemColour::quaternaryFill:
        return QColor::fromRgba(g.quaternaryFill);
    }
    // Reached just for a value outside the enum; the result is an invalid QColor.
    return {};
}

} // namespace tolmo
