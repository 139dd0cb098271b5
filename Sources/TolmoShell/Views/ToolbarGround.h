#pragma once

class QPainter;
class QWidget;

namespace tolmo {

// The raised look of the title bar's controls (a button, the search pill, the view switch): the list
// ground in the widget's rounded rectangle, edged with a hairline.
void paintToolbarGround(QPainter& painter, const QWidget& widget);
// The hover's tint over a control, in the same rectangle.
void paintToolbarHover(QPainter& painter, const QWidget& widget);

} // namespace tolmo
