#include "TolmoShell/Views/ToolbarButton.h"

#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/ViewIcons.h"

#include <QDateTime>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTimer>

namespace tolmo {

ToolbarButton::ToolbarButton(ShellToolbarItem::Kind kind, QWidget* parent)
    : QToolButton(parent), kind_(kind), turn_(new QTimer(this)) {
    setFixedSize(side, side);
    setIcon(ViewIcons::icon(ShellToolbarItem::icon(kind)));
    setIconSize(ViewIcons::size(IconSize::toolbar()));
    setFocusPolicy(Qt::NoFocus);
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
    setAutoRaise(!raised);
    if (item.isTurning != turning_) {
        turning_ = item.isTurning;
        turning_ ? turn_->start() : turn_->stop();
        update();
    }
}

void ToolbarButton::paintEvent(QPaintEvent* event) {
    if (!turning_) {
        QToolButton::paintEvent(event);
        return;
    }
    // The frame as usual, the icon turned about its centre in step with the clock.
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
    const double turn = double(QDateTime::currentMSecsSinceEpoch() % 1000) / 1000.0 * 360.0;
    const QSize size = iconSize();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(rect().center() + QPointF(0.5, 0.5));
    painter.rotate(turn);
    const QPixmap pixmap =
        icon().pixmap(size, devicePixelRatioF(), isEnabled() ? QIcon::Normal : QIcon::Disabled);
    painter.drawPixmap(QPointF(-size.width() / 2.0, -size.height() / 2.0), pixmap);
}

} // namespace tolmo
