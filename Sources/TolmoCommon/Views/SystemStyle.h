#pragma once

// The desktop's own text styles and hierarchical colours, for views that draw with them rather than with
// the design tokens (the calendar and task surfaces). Sizes scale with the application's body font and
// colours come from the widget's palette at paint time, so light and dark both follow.

#include <QColor>
#include <QFont>

class QWidget;

namespace tolmo::SystemStyle {

enum class TextStyle { title2, title3, body, callout, caption, caption2 };

QFont font(TextStyle style);
QFont font(TextStyle style, QFont::Weight weight);

QColor primary(const QWidget& widget);
QColor secondary(const QWidget& widget);
// The faintest fill over the ground: the grid's hour lines.
QColor quaternary(const QWidget& widget);
QColor accent(const QWidget& widget);

} // namespace tolmo::SystemStyle
