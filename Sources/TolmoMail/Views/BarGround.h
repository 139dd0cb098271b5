#pragma once

#include <QWidget>

namespace tolmo {

// The ground of the pane's bars: a tone apart from the page below, in light and dark alike.
class BarGround : public QWidget {
public:
    explicit BarGround(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tolmo
