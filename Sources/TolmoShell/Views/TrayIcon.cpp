/*
 * Puts an icon with a two-item menu in the desktop's tray and repaints it for each new badge. The
 * constructor wires the menu and a click to the two callbacks and draws the icon without a badge,
 * but it stays out of the tray until the show() without arguments runs. The other show() renders
 * one picture per size and takes the tooltip from the same badge, so the two agree.
 */
#include "TolmoShell/Views/TrayIcon.h"

#include "TolmoCommon/Views/ViewIcons.h"

#include <QAction>
#include <QFont>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

namespace tolmo {

TrayIcon::TrayIcon(std::function<void()> openWindow, std::function<void()> quit, QObject* parent)
    : QObject(parent), menu_(std::make_unique<QMenu>()), icon_(new QSystemTrayIcon(this)) {
    connect(menu_->addAction(QStringLiteral("Open tolmo")), &QAction::triggered, this,
            [openWindow] { openWindow(); });
    connect(menu_->addAction(QStringLiteral("Quit tolmo")), &QAction::triggered, this, [quit] { quit(); });
    // The tray icon does not take ownership of the menu, so menu_ keeps it alive.
    icon_->setContextMenu(menu_.get());
    // A click on the icon itself opens the window, as its first item does.
    connect(icon_, &QSystemTrayIcon::activated, this, [openWindow](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            openWindow();
    });
    show(std::nullopt);
}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::available() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

QPixmap TrayIcon::picture(const std::optional<std::string>& badge, int side, qreal pixelRatio) {
    // Side 22 at ratio 2 gives 44 by 44 real pixels, still painted in coordinates from 0 to 22.
    QPixmap pixmap(QSize(side, side) * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    ViewIcons::icon(Icon::mail).paint(&painter, QRect(0, 0, side, side));
    if (badge) {
        const QString text = QString::fromStdString(*badge);
        QFont font = painter.font();
        font.setPixelSize(std::max(7, side * 9 / 22));
        font.setBold(true);
        painter.setFont(font);
        // At side 22 the text is 9 pixels and the disc 13 high; at 16 the computed 6 is raised to
        // 7 and the disc is 9 high. Short text gets a circle, longer text a pill that grows
        // leftwards from the right edge.
        const int height = side * 13 / 22;
        const int width = std::max(height, QFontMetrics(font).horizontalAdvance(text) + height / 2);
        const QRectF disc(side - width, 0, width, height);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xE5, 0x48, 0x4D));
        painter.drawRoundedRect(disc, height / 2.0, height / 2.0);
        painter.setPen(Qt::white);
        painter.drawText(disc, Qt::AlignCenter, text);
    }
    return pixmap;
}

void TrayIcon::show() {
    icon_->show();
}

void TrayIcon::show(const std::optional<std::string>& badge) {
    QIcon picture;
    for (int side : {16, 22, 24, 32, 48})
        picture.addPixmap(TrayIcon::picture(badge, side));
    icon_->setIcon(picture);
    icon_->setToolTip(QString::fromStdString(UnreadBadge::label(badge)));
}

} // namespace tolmo
