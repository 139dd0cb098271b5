#pragma once

#include <QWidget>

namespace tolmo {

struct WeekGridContext;

// The head of each day over its column: the weekday in capitals and the day of the month, today's in the
// accent colour and on an accent circle.
class WeekDayHeads : public QWidget {
    Q_OBJECT

public:
    WeekDayHeads(const WeekGridContext& context, QWidget* parent = nullptr);

    // Room kept free at the trailing edge, over the hour grid's scroll bar.
    void setTrailingInset(int inset);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const WeekGridContext& context_;
    int trailingInset_ = 0;
};

} // namespace tolmo
