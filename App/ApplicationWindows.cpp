#include "ApplicationWindows.h"

#include "Composition.h"
#include "WindowSystem.h"

#include "TolmoShell/Views/TrayIcon.h"

namespace tolmo {

ApplicationWindows::ApplicationWindows(Composition& composition, WindowedDesktop& desktop)
    : composition_(composition), desktop_(desktop) {}

ApplicationWindows::~ApplicationWindows() {
    desktop_.attachTray(nullptr);
}

void ApplicationWindows::show() {
    if (!TrayIcon::available())
        return;
    tray_ = std::make_unique<TrayIcon>([show = composition_.desktop().showMainWindow] { show(); },
                                       [this] { composition_.quits().request(QuitRequests::Source::tray); });
    desktop_.attachTray(tray_.get());
    tray_->show();
}

} // namespace tolmo
