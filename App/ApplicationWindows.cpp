#include "ApplicationWindows.h"

#include "ApplicationKeys.h"
#include "Composition.h"
#include "WindowSystem.h"

#include "TolmoCommon/Views/KeyEventFilter.h"
#include "TolmoMail/Sidebar/MailSidebarHandlers.h"
#include "TolmoShell/QuitRequests.h"
#include "TolmoShell/Views/MainWindow.h"
#include "TolmoShell/Views/ShellMenuBar.h"
#include "TolmoShell/Views/ShortcutOverview.h"
#include "TolmoShell/Views/TrayIcon.h"

namespace tolmo {

namespace {

MailSidebarHandlers sidebarHandlers(Composition& composition) {
    const std::weak_ptr<WindowCommands> weak = composition.commands();
    return MailSidebarHandlers::over({
        [weak] {
            auto commands = weak.lock();
            return commands ? commands->bindings() : std::vector<CommandBinding>();
        },
        [weak] {
            if (auto commands = weak.lock())
                commands->openSettings(std::nullopt);
        },
        [] {}, // no settings model yet: no section to choose
        [weak](const CommandID& id, std::optional<CommandValue> value) {
            auto commands = weak.lock();
            if (!commands)
                return;
            if (value)
                commands->bar().seedFilling(id, "in", *value);
            else
                commands->bar().seed(id, {});
            commands->setBarOpen(true);
        },
        composition.shortcuts(),
        composition.toasts(),
    });
}

} // namespace

ApplicationWindows::ApplicationWindows(Composition& composition, WindowedDesktop& desktop)
    : composition_(composition), desktop_(desktop), list_(*composition.viewer()),
      sidebar_(*composition.library(), *composition.viewer()), chip_(*composition.library(), *composition.viewer()),
      reader_(*composition.viewer()), expansion_(composition.settings()) {
    auto& library = *composition.library();
    const std::weak_ptr<WindowCommands> commands = composition.commands();
    mainWindow_ = std::make_unique<MainWindow>(MainWindow::Parts{
        composition.commands(),
        composition.shortcuts(),
        composition.toasts(),
        composition.confirmations(),
        composition.settings(),
        MailColumns{list_, sidebar_, chip_, expansion_, sidebarHandlers(composition), reader_},
        &library.changes(),
        [&composition] { composition.startLibraries(); },
        [this] { mainWindowClosed(); },
        true,
        SurfaceModels{composition.calendars()},
    });
    menuBar_ = new ShellMenuBar({composition.commands(), composition.shortcuts(), [this] { showMainWindow(); },
                                 [&composition] { composition.supportFiles().showLogFile(); },
                                 [&composition] { composition.supportFiles().showDataFolder(); },
                                 [&composition] { composition.quits().request(QuitRequests::Source::menu); }});
    mainWindow_->setMenuBar(menuBar_);
    desktop_.setShowMainWindow([this] { showMainWindow(); });
    commandsWatch_ = composition.commands()->changes().subscribe([this] { followOverview(); });
}

ApplicationWindows::~ApplicationWindows() {
    commandsWatch_.reset();
    delete overview_;
    desktop_.attachTray(nullptr);
    desktop_.setShowMainWindow({});
}

void ApplicationWindows::show() {
    keys_ = std::make_unique<KeyEventFilter>(ApplicationKeys::handler(composition_));
    showMainWindow();
    if (!TrayIcon::available())
        return;
    tray_ = std::make_unique<TrayIcon>([this] { showMainWindow(); },
                                       [this] { composition_.quits().request(QuitRequests::Source::tray); });
    desktop_.attachTray(tray_.get());
    tray_->show();
}

void ApplicationWindows::showMainWindow() {
    mainWindow_->show();
    if (mainWindow_->isMinimized())
        mainWindow_->showNormal();
    mainWindow_->raise();
    mainWindow_->activateWindow();
}

void ApplicationWindows::followOverview() {
    auto& commands = *composition_.commands();
    if (commands.isShortcutOverviewOpen() == bool(overview_))
        return;
    if (!commands.isShortcutOverviewOpen()) {
        overview_->close();
        return;
    }
    const std::weak_ptr<WindowCommands> weak = composition_.commands();
    overview_ = new ShortcutOverview(
        composition_.shortcuts(),
        [weak] {
            auto commands = weak.lock();
            return commands ? commands->availableCommands()
                            : AvailableCommands([](const CommandID&) { return false; },
                                                [](const CommandID&) { return std::optional<std::string>(); });
        },
        mainWindow_.get());
    overview_->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(overview_, &QDialog::finished, mainWindow_.get(), [weak] {
        if (auto commands = weak.lock())
            commands->setShortcutOverviewOpen(false);
    });
    overview_->open();
}

void ApplicationWindows::mainWindowClosed() {
    // Hidden already; without a tray nothing could bring it back, so closing it asks to quit.
    if (closingEffect(ClosingWindow::main, hasTray()) == WindowCloseEffect::requestQuit)
        composition_.quits().request(QuitRequests::Source::window);
}

} // namespace tolmo
