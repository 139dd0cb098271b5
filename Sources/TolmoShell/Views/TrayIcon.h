#pragma once

// tolmo's icon in the desktop's tray: the mail icon with the unread badge painted on it, "tolmo, N unread"
// as its tooltip, and a menu that opens the main window or quits (through the one quit road).

#include "TolmoShell/UnreadBadge.h"

#include <QObject>
#include <QPixmap>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QMenu;
class QSystemTrayIcon;

namespace tolmo {

class TrayIcon : public QObject, public LauncherBadge {
    Q_OBJECT

public:
    TrayIcon(std::function<void()> openWindow, std::function<void()> quit, QObject* parent = nullptr);
    ~TrayIcon() override;

    // Whether the desktop shows tray icons now.
    static bool available();
    // The icon with `badge` painted on its corner, at `side` device-independent pixels.
    static QPixmap picture(const std::optional<std::string>& badge, int side, qreal pixelRatio = 1);

    // Shows it in the tray.
    void show();
    // LauncherBadge: the picture and the tooltip follow the badge.
    void show(const std::optional<std::string>& badge) override;

    const QSystemTrayIcon& icon() const { return *icon_; }
    QMenu& menu() const { return *menu_; }

private:
    std::unique_ptr<QMenu> menu_;
    QSystemTrayIcon* icon_;
};

} // namespace tolmo
