/*
 * Derives the bar's fonts and colours from the application font and a widget's palette, scaling
 * sizes and alpha; nothing is cached, so each call sees the current settings.
 */
#include "TolmoCommandBar/Views/CommandBarStyle.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace tolmo::CommandBarStyle {
namespace {

// The system's body, title 3 and callout sizes are 13, 20 and 12 points; they scale with the body font.
QFont scaled(double factor) {
    QFont font = QApplication::font();
    // A font set in pixels reports a point size of -1, so its pixel size is scaled instead, with
    // 0.5 added to round to the nearest whole pixel.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else
        font.setPixelSize(static_cast<int>(font.pixelSize() * factor + 0.5));
    return font;
}

QColor withOpacity(QColor colour, double opacity) {
    // Multiplying keeps transparency the colour already has: alpha 0.5 at opacity 0.62 gives 0.31.
    colour.setAlphaF(static_cast<float>(colour.alphaF() * opacity));
    return colour;
}

} // namespace

QFont title3() {
    return scaled(20.0 / 13.0);
}

QFont callout() {
    return scaled(12.0 / 13.0);
}

QFont medium(QFont font) {
    font.setWeight(QFont::Medium);
    return font;
}

QColor accent(const QWidget& widget, double opacity) {
    return withOpacity(widget.palette().color(QPalette::Highlight), opacity);
}

QColor secondary(const QWidget& widget) {
    return withOpacity(widget.palette().color(QPalette::WindowText), 0.62);
}

QColor tertiary(const QWidget& widget) {
    return withOpacity(widget.palette().color(QPalette::WindowText), 0.38);
}

} // namespace tolmo::CommandBarStyle
