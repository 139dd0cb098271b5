/*
 * Paints a toolbar button entirely by itself from state that showItem stores: the enabled and
 * auto-raise flags of the base class and turning_. A timer drives repaints while the icon turns,
 * but the angle comes from the clock, so a late tick makes the turn less smooth, not slower.
 */
#include "TolmoShell/Views/ToolbarButton.h"

#include "TolmoCommon/Kit/DesignTokens.h"
#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/ViewIcons.h"
#include "TolmoCommon/Views/ViewTokens.h"
#include "TolmoShell/Views/ToolbarGround.h"

#include <QDateTime>
#include <QPainter>
#include <QTimer>

namespace tolmo {

ToolbarButton::ToolbarButton(ShellToolbarItem::Kind kind, QWidget* parent)
    : QToolButton(parent), kind_(kind), turn_(new QTimer(this)) {
    setFixedSize(side, side);
    setIconSize(ViewIcons::size(IconSize::toolbar()));
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    turn_->setInterval(16);
    connect(turn_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void ToolbarButton::showItem(const ShellToolbarItem& item, const QString& tooltip, bool raised) {
    const QString title = PlainText::title(QString::fromStdString(item.title));
    if (text() != title) {
        setText(title);
        setAccessibleName(QString::fromStdString(item.title));
    }
    PlainText::setToolTip(*this, tooltip);
    setEnabled(item.isEnabled);
    // The base class's flag doubles as the store for the look; paintEvent reads it back.
    setAutoRaise(!raised);
    // Acts only on a change, so that repeated refreshes do not restart a running timer. The update
    // on stopping draws the icon upright again.
    if (item.isTurning != turning_) {
        turning_ = item.isTurning;
        turning_ ? turn_->start() : turn_->stop();
        update();
    }
}

void ToolbarButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Raised: the controls' ground; flat: nothing but the hover's tint.
    if (!autoRaise())
        paintToolbarGround(painter, *this);
    if (isEnabled() && (underMouse() || isDown()))
        paintToolbarHover(painter, *this);
    // In a window that is not active the icon is as faint as a disabled one.
    const bool active = window()->isActiveWindow();
    const QColor ink = ViewTokens::colour(isEnabled() && active ? DesignTokens::Palette::textPrimary
                                                                : DesignTokens::Palette::textTertiary,
                                          *this);
    const QSize size = iconSize();
    const QIcon drawn = ViewIcons::icon(ShellToolbarItem::icon(kind_), ink);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Moves the origin to the button's centre, so that the icon turns about its middle. At 250 ms
    // past a second the angle is 90 degrees.
    painter.translate(QRectF(rect()).center());
    if (turning_) {
        // One clockwise turn a second, in step with the clock.
        painter.rotate(double(QDateTime::currentMSecsSinceEpoch() % 1000) / 1000.0 * 360.0);
    }
    drawn.paint(&painter, QRect(-size.width() / 2, -size.height() / 2, size.width(), size.height()));
}

} // namespace tolmo
