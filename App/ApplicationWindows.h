#pragma once

// The windows of a run with a window system, made from the composition's parts: the main window with its
// menu bar, the one key filter every window's presses go through, and the tray icon (with the unread
// badge on it) where the desktop has a tray.

#include "TolmoMail/MessageList/MessageListSource.h"
#include "TolmoMail/Reading/MessageReaderSource.h"
#include "TolmoMail/Sidebar/AccountChipSource.h"
#include "TolmoMail/Sidebar/MailSidebarSource.h"
#include "TolmoMail/Sidebar/SidebarExpansion.h"

#include "TolmoShell/Views/ShellColumnFactory.h"

#include <QPointer>

#include <memory>
#include <optional>

namespace tolmo {

class AddAccountView;
class ComposerWindow;
class Composition;
struct ComposeRequest;
class KeyEventFilter;
class MainWindow;
class ShellMenuBar;
class ShortcutOverview;
class TrayIcon;
class WindowedDesktop;

class ApplicationWindows {
public:
    // Both outlive it. Makes the main window, hidden.
    ApplicationWindows(Composition& composition, WindowedDesktop& desktop);
    ~ApplicationWindows();
    ApplicationWindows(const ApplicationWindows&) = delete;
    ApplicationWindows& operator=(const ApplicationWindows&) = delete;

    // Called once at launch, after the theme is applied: the key filter, the main window, the tray.
    void show();
    // Shows the main window, brings it to the front and makes it the active window.
    void showMainWindow();

    MainWindow& mainWindow() const { return *mainWindow_; }
    // Whether the tray can bring a hidden main window back.
    bool hasTray() const { return tray_ != nullptr; }

private:
    void mainWindowClosed();
    // The shortcuts sheet is up while the window's commands say so.
    void followOverview();
    // The add-account sheet over the main window; one at a time.
    void showAddAccount();
    // A composer window of its own for the request; the quit question counts it while it is open.
    void openComposer(const ComposeRequest& request);

    Composition& composition_;
    WindowedDesktop& desktop_;
    ViewerListSource list_;
    LibrarySidebarSource sidebar_;
    LibraryChipSource chip_;
    ViewerReaderSource reader_;
    SidebarExpansion expansion_;
    SettingsParts settingsSurface_;
    std::unique_ptr<MainWindow> mainWindow_;
    ShellMenuBar* menuBar_ = nullptr;
    std::unique_ptr<KeyEventFilter> keys_;
    std::unique_ptr<TrayIcon> tray_;
    QPointer<ShortcutOverview> overview_;
    QPointer<AddAccountView> addAccount_;
    std::vector<QPointer<ComposerWindow>> composers_;
    std::optional<ChangeSignal::Subscription> commandsWatch_;
};

} // namespace tolmo
