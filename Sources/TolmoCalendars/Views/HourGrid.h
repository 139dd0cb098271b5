#pragma once

#include "TolmoCalendars/WeekGridLayout.h"

#include <QWidget>
#include <vector>

namespace tolmo {

struct WeekGridContext;

// The 24 hours of the week's days: the hour labels in the gutter, one column per day with its hour lines,
// its timed events as chips in lanes and, in today's column, the line of the current time over them. It is
// one day high and scrolls inside the week grid.
class HourGrid : public QWidget {
    Q_OBJECT

public:
    explicit HourGrid(const WeekGridContext& context, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // The chips of each day column, in the grid's coordinates, in drawing order.
    std::vector<WeekGridLayout::ChipFrame> chips() const;
    // Where the current time's line stands, in the grid's coordinates, when the week holds today.
    std::optional<QRectF> nowLine() const;

signals:
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const WeekGridContext& context_;
};

} // namespace tolmo
