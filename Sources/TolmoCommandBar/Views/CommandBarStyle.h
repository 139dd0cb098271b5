#pragma once

// The system's text styles and hierarchical colours as the command bar draws them, taken from the
// application's font and palette at paint time so the bar follows light and dark.

#include <QColor>
#include <QFont>

class QWidget;

namespace tolmo::CommandBarStyle {

// The line's text: a large title style, about half again the body size.
QFont title3();
// The refusal and the unavailable reasons: a little below the body size.
QFont callout();
QFont medium(QFont font);

QColor accent(const QWidget& widget, double opacity);
QColor secondary(const QWidget& widget);
QColor tertiary(const QWidget& widget);

} // namespace tolmo::CommandBarStyle
