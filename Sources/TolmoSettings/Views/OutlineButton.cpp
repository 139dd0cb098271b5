/*
 * Paints a button by hand from shared design metrics. sizeHint() adds up the same padding, icon
 * size and spacing that paintEvent() lays out with, so a change to one must be made in the other.
 */
#include "TolmoSettings/Views/OutlineButton.h"

#include "TolmoCommon/Kit/DesignTokens.h"
#include "TolmoCommon/Views/ViewIcons.h"
#include "TolmoCommon/Views/ViewTokens.h"

#include <QPainter>
#include <QPainterPath>

namespace tolmo {

using namespace DesignTokens::Metrics;
using DesignTokens::Palette;

OutlineButton::OutlineButton(Icon icon, const QString& text, QWidget* parent)
    : QAbstractButton(parent), icon_(icon) {
    setText(text);
    setFont(ViewTokens::font(DesignTokens::TypeRole::row));
    // Makes Qt repaint when the pointer enters or leaves; the fill depends on underMouse() and
    // could otherwise go stale.
    setAttribute(Qt::WA_Hover);
    // Tab reaches the button but a click does not focus it, so clicking leaves no focus ring.
    setFocusPolicy(Qt::TabFocus);
}

QSize OutlineButton::sizeHint() const {
    const QFontMetrics metrics(font());
    const int width =
        int(outlineButtonPaddingHorizontal * 2 + outlineButtonIconSize + outlineButtonIconSpacing) +
        metrics.horizontalAdvance(text());
    const int height =
        int(outlineButtonPaddingVertical * 2) + std::max(metrics.height(), int(outlineButtonIconSize));
    return {width, height};
}

void OutlineButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side centres the 1-wide pen on whole pixels: at 100 by 30 the path
    // runs from 0.5 to 99.5 and from 0.5 to 29.5.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, radius, radius);
    if (underMouse() || isDown())
        painter.fillPath(shape, ViewTokens::colour(Palette::hover, *this));
    painter.setPen(QPen(ViewTokens::colour(Palette::strongBorder, *this), 1));
    painter.drawPath(shape);

    const int side = int(outlineButtonIconSize);
    const QRect icon(int(outlineButtonPaddingHorizontal), (height() - side) / 2, side, side);
    ViewIcons::icon(icon_, ViewTokens::colour(Palette::textSecondary, *this)).paint(&painter, icon);
    painter.setPen(ViewTokens::colour(Palette::textPrimary, *this));
    painter.setFont(font());
    // QRect::right() is the icon's last column, so 1 is added to start after it.
    const QRect words(icon.right() + 1 + int(outlineButtonIconSpacing), 0,
                      width() - icon.right() - 1 - int(outlineButtonIconSpacing), height());
    painter.drawText(words, Qt::AlignLeft | Qt::AlignVCenter, text());
    if (hasFocus()) {
        painter.setPen(QPen(ViewTokens::colour(Palette::accent, *this), 2));
        painter.drawPath(shape);
    }
}

} // namespace tolmo
