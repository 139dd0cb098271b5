#pragma once

// One pane of the main window among those that sit side by side: its content on the control ground in a
// rounded shape with a one-pixel border inside its edge. A pane that abuts its neighbour has square
// corners on that side (flat leading: also no margin before it).

#include <QPainterPath>
#include <QWidget>

namespace tolmo {

class SlotCard : public QWidget {
public:
    // The card owns `content`, which fills it.
    SlotCard(QWidget* content, bool flatLeading, bool flatTrailing, QWidget* parent = nullptr);

    // The gap between slot cards.
    static double gap();
    // The card's outline in `rect`: corners of the common radius, both left ones square when flatLeading,
    // both right ones when flatTrailing, whatever the layout direction.
    static QPainterPath shape(const QRectF& rect, bool flatLeading, bool flatTrailing);

    QWidget* surface() const { return surface_; }

private:
    QWidget* surface_;
};

} // namespace tolmo
