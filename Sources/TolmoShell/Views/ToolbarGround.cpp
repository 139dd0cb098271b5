/*
 * Paints the ground and the hover tint that title bar controls share, with colours looked up for
 * the widget at each call. Both functions save and restore the painter, so the caller's pen, brush
 * and hints stay as they were.
 */
#include "TolmoShell/Views/ToolbarGround.h"

#include "TolmoCommon/Kit/DesignTokens.h"
#include "TolmoCommon/Views/ViewTokens.h"
#include "TolmoCommon/Views/WindowPalette.h"

#include <QPainter>
#include <QWidget>

namespace tolmo {

void paintToolbarGround(QPainter& painter, const QWidget& widget) {
    const auto appearance = ViewTokens::appearance(widget);
    const double line = ViewTokens::hairline(widget);
    const double radius = DesignTokens::Metrics::radius;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(WindowPalette::colour(SystemColour::separator, appearance), line));
    painter.setBrush(WindowPalette::colour(SystemColour::controlBackground, appearance));
    // A pen is centred on its path, so half a line's inset keeps the edge inside the widget: with
    // a line of 1, a width of 30 runs from 0.5 to 29.5.
    painter.drawRoundedRect(QRectF(widget.rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2), radius,
                            radius);
    painter.restore();
}

void paintToolbarHover(QPainter& painter, const QWidget& widget) {
    const double radius = DesignTokens::Metrics::radius;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ViewTokens::colour(DesignTokens::Palette::hover, widget));
    // Without a pen no inset is needed, and the tint covers the edge too.
    painter.drawRoundedRect(QRectF(widget.rect()), radius, radius);
    painter.restore();
}

} // namespace tolmo
