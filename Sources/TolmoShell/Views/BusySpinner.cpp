/*
 * Draws a rotating three-quarter ring: a timer advances the angle and requests a repaint, and the
 * show and hide events start and stop that timer.
 */
#include "TolmoShell/Views/BusySpinner.h"

#include "TolmoCommon/Kit/DesignTokens.h"
#include "TolmoCommon/Views/ViewTokens.h"

#include <QPainter>
#include <QTimer>

namespace tolmo {

namespace {
constexpr int frameMilliseconds = 33;
// Integer division gives 11880 / 1000 = 11 degrees, so a full turn takes about 33 frames, slightly
// over a second.
constexpr int degreesPerFrame = 360 * frameMilliseconds / 1000;
} // namespace

BusySpinner::BusySpinner(QWidget* parent) : QWidget(parent), timer_(new QTimer(this)) {
    setFixedSize(sizeHint());
    timer_->setInterval(frameMilliseconds);
    connect(timer_, &QTimer::timeout, this, [this] {
        // The remainder keeps the angle below 360: 352 + 11 wraps to 3.
        angle_ = (angle_ + degreesPerFrame) % 360;
        update();
    });
}

void BusySpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(ViewTokens::colour(DesignTokens::Palette::textSecondary, *this), 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // The inset leaves room for the pen, which reaches 1 pixel outside the ring; without it the
    // widget's edge would clip the stroke.
    const QRectF ring = QRectF(rect()).adjusted(2, 2, -2, -2);
    // Qt counts angles anticlockwise in sixteenths of a degree: a falling start turns the arc clockwise.
    painter.drawArc(ring, -angle_ * 16, 270 * 16);
}

void BusySpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    timer_->start();
}

void BusySpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_->stop();
}

} // namespace tolmo
