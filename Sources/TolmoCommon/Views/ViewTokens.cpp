/*
 * Converts design tokens to Qt colours and fonts, and derives light or dark from a palette's
 * window colour, so no separate appearance flag is consulted.
 */
#include "TolmoCommon/Views/ViewTokens.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace tolmo::ViewTokens {

// fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb ignores.
QColor colour(std::uint32_t argb) {
    return QColor::fromRgba(argb);
}

QColor colour(DesignTokens::Palette colour, Appearance appearance) {
    // Qualified because the parameter `colour` hides the function of that name.
    return ViewTokens::colour(DesignTokens::argb(colour, appearance));
}

QColor colour(DesignTokens::Palette colour, const QWidget& widget) {
    return ViewTokens::colour(colour, appearance(widget));
}

QColor colour(const DataColour& colour) {
    return QColor::fromRgbF(float(colour.red), float(colour.green), float(colour.blue));
}

QFont font(DesignTokens::TypeRole role) {
    QFont font = QApplication::font();
    font.setPixelSize(int(DesignTokens::size(role)));
    font.setWeight(QFont::Weight(int(DesignTokens::weight(role))));
    font.setLetterSpacing(QFont::AbsoluteSpacing, DesignTokens::letterSpacing(role));
    return font;
}

Appearance appearance(const QPalette& palette) {
    // Lightness is the mean of the largest and smallest channel: 0x1C1C20 gives (32 + 28) / 2 =
    // 30, so dark.
    return palette.color(QPalette::Window).lightness() < 128 ? Appearance::dark : Appearance::light;
}

Appearance appearance(const QWidget& widget) {
    return appearance(widget.palette());
}

double hairline(const QWidget& widget) {
    return 1.0 / widget.devicePixelRatioF();
}

} // namespace tolmo::ViewTokens
