#pragma once

#include <QWidget>

class QTimer;

namespace tolmo {

// A small indeterminate progress mark: an arc turning once a second while the widget is visible.
class BusySpinner : public QWidget {
public:
    explicit BusySpinner(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer* timer_;
    int angle_ = 0;
};

} // namespace tolmo
