#include "TolmoCommon/Views/SystemStyle.h"

#include "TolmoCommon/Views/ViewTokens.h"
#include "TolmoCommon/Views/WindowPalette.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace tolmo::SystemStyle {
namespace {

// The styles' sizes over a body of 13: title 2 is 17, title 3 15, callout 12, the captions 11 and 10.5
// (a little above the desktop's 10, which is hard to read at 1x).
double factor(TextStyle style) {
    switch (style) {
    case TextStyle::title2:
        return 17.0 / 13;
    case TextStyle::title3:
        return 15.0 / 13;
    case TextStyle::body:
        return 1;
    case TextStyle::callout:
        return 12.0 / 13;
    case TextStyle::caption:
        return 11.0 / 13;
    case TextStyle::caption2:
        return 10.5 / 13;
    }
    return 1;
}

QColor withOpacity(QColor colour, double opacity) {
    colour.setAlphaF(static_cast<float>(colour.alphaF() * opacity));
    return colour;
}

} // namespace

QFont font(TextStyle style) {
    QFont font = QApplication::font();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor(style));
    else
        font.setPixelSize(static_cast<int>(font.pixelSize() * factor(style) + 0.5));
    return font;
}

QFont font(TextStyle style, QFont::Weight weight) {
    QFont chosen = font(style);
    chosen.setWeight(weight);
    return chosen;
}

QColor primary(const QWidget& widget) {
    return widget.palette().color(QPalette::WindowText);
}

QColor secondary(const QWidget& widget) {
    return withOpacity(primary(widget), 0.62);
}

QColor quaternary(const QWidget& widget) {
    // Twice the kit's quaternary fill: a line of it is half a pixel, and fainter it vanishes at 1x.
    return withOpacity(WindowPalette::colour(SystemColour::quaternaryFill, ViewTokens::appearance(widget)),
                       2);
}

QColor accent(const QWidget& widget) {
    return widget.palette().color(QPalette::Highlight);
}

} // namespace tolmo::SystemStyle
