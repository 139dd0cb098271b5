/*
 * Builds the desktop parts of a run with windows: it starts from the headless set and replaces the
 * appearance, launcher badge, wake source, file reveal and main-window request with ones backed by
 * Qt and D-Bus. WindowedDesktop owns the state behind them. Appearance and badges are handed out
 * as shared owners, while the wake and show callbacks hold the state weakly and find nothing once
 * it is gone. The main window and the tray icon are plugged in later.
 */
#include "WindowSystem.h"

#include "LogindWake.h"

#include "TolmoCommon/Log.h"
#include "TolmoCommon/Views/DesktopColorScheme.h"
#include "TolmoCommon/Views/WindowAppearance.h"
#include "TolmoShared/AppIdentity.h"
#include "TolmoShell/Views/FileManagerReveal.h"
#include "TolmoShell/Views/LauncherEntry.h"
#include "TolmoShell/Views/TrayIcon.h"

#include <QDBusConnection>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QSessionManager>

#include <cstdlib>

namespace tolmo {

namespace {

bool named(const char* variable) {
    const char* value = std::getenv(variable);
    // A variable that is set but empty counts as missing.
    return value && *value;
}

// The theme's choice drawn by the window palettes; automatic follows the desktop's colour scheme.
class WindowedAppearance final : public ApplicationAppearance {
public:
    WindowedAppearance()
        : desktop_(QDBusConnection::sessionBus()), windows_(ThemeChoice::automatic, &desktop_) {}

    void set(std::optional<Appearance> appearance) override {
        windows_.setChoice(!appearance                       ? ThemeChoice::automatic
                           : *appearance == Appearance::dark ? ThemeChoice::dark
                                                             : ThemeChoice::light);
    }
    Appearance effective() const override { return windows_.appearance(); }

private:
    // Must stay above windows_, which is constructed with a pointer to it and has to be destroyed
    // first.
    DesktopColorScheme desktop_;
    WindowAppearance windows_;
};

// The badge on the launcher entry and, while there is one, on the tray icon.
class DesktopBadges final : public LauncherBadge {
public:
    DesktopBadges()
        : entry_(QDBusConnection::sessionBus(),
                 QString::fromUtf8(AppIdentity::bundleIdentifier.data(), int(AppIdentity::bundleIdentifier.size())) +
                     QStringLiteral(".desktop")) {}

    void show(const std::optional<std::string>& badge) override {
        // Kept so that a tray icon attached later starts with the current badge.
        badge_ = badge;
        entry_.show(badge);
        if (tray_)
            tray_->show(badge);
    }
    void attach(TrayIcon* tray) {
        // Not owned. Null detaches it, which has to happen before the icon is destroyed, as show()
        // uses the pointer.
        tray_ = tray;
        if (tray_)
            tray_->show(badge_);
    }

private:
    LauncherEntry entry_;
    TrayIcon* tray_ = nullptr;
    std::optional<std::string> badge_;
};

} // namespace

bool WindowSystem::available() {
    // One of them is enough: QT_QPA_PLATFORM=offscreen counts even with no display named.
    return named("QT_QPA_PLATFORM") || named("DISPLAY") || named("WAYLAND_DISPLAY");
}

void WindowSystem::answerSessionManager(QGuiApplication& application, std::function<void()> quit) {
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &application,
                     [quit = std::move(quit)](QSessionManager&) { quit(); });
}

struct WindowedDesktop::State {
    std::shared_ptr<WindowedAppearance> appearance = std::make_shared<WindowedAppearance>();
    std::function<void()> showMainWindow;
    std::unique_ptr<LogindWake> wakes;
    std::shared_ptr<DesktopBadges> badges = std::make_shared<DesktopBadges>();
};

WindowedDesktop::WindowedDesktop() : state_(std::make_shared<State>()) {}

WindowedDesktop::~WindowedDesktop() = default;

DesktopParts WindowedDesktop::parts() const {
    DesktopParts parts = DesktopParts::headless();
    parts.appearance = state_->appearance;
    parts.launcher = state_->badges;
    parts.wakeSource = [state = std::weak_ptr<State>(state_)](std::function<void()> wake) {
        // A second call replaces the earlier listener, and with it the earlier callback.
        if (auto held = state.lock())
            held->wakes = std::make_unique<LogindWake>(QDBusConnection::systemBus(), std::move(wake));
    };
    // The lambda owns the revealer, so it lives as long as some copy of this part does.
    parts.reveal =
        [files = std::make_shared<FileManagerReveal>(QDBusConnection::sessionBus(), [](const QUrl& folder) {
             return QDesktopServices::openUrl(folder);
         })](const std::filesystem::path& target) { return files->reveal(target); };
    parts.showMainWindow = [state = std::weak_ptr<State>(state_)] {
        auto held = state.lock();
        // The callback is looked up at each request, so parts handed out before setShowMainWindow
        // still reach the window set later.
        if (!held || !held->showMainWindow) {
            Log("Application").info("asked to show the main window, which does not exist yet");
            return;
        }
        Log("Application").info("asked to show the main window");
        held->showMainWindow();
    };
    return parts;
}

void WindowedDesktop::setShowMainWindow(std::function<void()> show) {
    state_->showMainWindow = std::move(show);
}

} // namespace tolmo

namespace tolmo {

void WindowedDesktop::attachTray(TrayIcon* tray) {
    state_->badges->attach(tray);
}

} // namespace tolmo
