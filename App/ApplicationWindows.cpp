/*
 * Builds the main window, hidden, from the composition's parts, then shows it and opens sheets and
 * composer windows on request. The requests come through callbacks that the constructor gives to
 * the composition and the desktop; they hold `this`, so the destructor replaces them with empty
 * ones. A subscription to the window commands keeps the shortcuts sheet in step with their flag.
 * Sheets and composers can be deleted before this object, so they are watched through QPointer,
 * where null means gone. The order is constructor, show() once, then the destructor while the
 * composition still lives.
 */
#include "ApplicationWindows.h"

#include "ApplicationKeys.h"
#include "Composition.h"
#include "WindowSystem.h"

#include "TolmoAccounts/Views/AccountsSection.h"
#include "TolmoAccounts/Views/AddAccountView.h"
#include "TolmoCommon/Views/KeyEventFilter.h"
#include "TolmoCompose/Views/ComposerWindow.h"
#include "TolmoCommon/Log.h"
#include "TolmoMail/Sidebar/MailSidebarHandlers.h"
#include "TolmoMail/Views/MessageListView.h"
#include "TolmoShell/QuitRequests.h"
#include "TolmoShell/Views/MainWindow.h"
#include "TolmoShell/Views/ShellMenuBar.h"
#include "TolmoShell/Views/ShortcutOverview.h"
#include "TolmoShell/Views/TrayIcon.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QListView>

#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace tolmo {

namespace {

// The time since the process started: its start in the kernel's clock ticks since boot.
std::chrono::milliseconds sinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string line;
    // The command in this line may itself hold spaces and parentheses, so the split into fields
    // starts after the last ')'.
    std::getline(stat, line);
    // The fields after the command's closing parenthesis; the start time is the 20th of them.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    // The body is empty because the extraction is the work: after 20 reads `field` holds the 20th.
    for (int index = 0; index < 20 && fields >> field; ++index) {
    }
    // Like the start field, this clock counts from boot with suspended time included, so one can
    // be subtracted from the other.
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    // With 100 ticks a second, a start field of 250000 is 2500 s; at 2501.25 s since boot the
    // result is 1250 ms.
    const double started = std::stod(field) / double(sysconf(_SC_CLK_TCK));
    return std::chrono::milliseconds(std::int64_t((double(now.tv_sec) + now.tv_nsec / 1e9 - started) * 1000));
}

// Logs once, when the message list first paints rows, how long after the process started that was.
class FirstRowsWatch final : public QObject {
public:
    // The list is the parent and so the owner. The filter sits on the viewport because that is
    // where a scroll area's paint events arrive.
    explicit FirstRowsWatch(QListView& list) : QObject(&list), list_(list) {
        list.viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Paints of an empty list are passed over. Removing the filter at the first match is what
        // keeps the log to one line.
        if (event->type() == QEvent::Paint && list_.model() && list_.model()->rowCount() > 0) {
            watched->removeEventFilter(this);
            Log("Application").info({"first inbox rows painted after ", logPublic(sinceProcessStart().count()),
                                     " ms"});
        }
        // False lets the paint go on to the viewport; true would leave the rows undrawn.
        return false;
    }

private:
    QListView& list_;
};

// The handlers hold the commands weakly, so the sidebar does not keep them alive; once they are
// gone the bindings come back empty and the other handlers do nothing.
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
        [weak] {
            if (auto commands = weak.lock())
                commands->openSettings("accounts");
        },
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
      reader_(*composition.viewer()), expansion_(composition.settings()),
      settingsSurface_{composition.settingsModel(), composition.settings(),    composition.version(),
                       composition.supportFiles(),  composition.shortcutsSection(), [&composition] {
                           // Held weakly so that the section is no holder of the library, whose
                           // use count Composition::finish waits on. With the library gone the
                           // section lists no accounts.
                           const std::weak_ptr<MailLibrary> library = composition.library();
                           return new AccountsSection(
                               [library] {
                                   auto held = library.lock();
                                   return held ? held->accounts() : std::vector<AccountRecord>();
                               },
                               [&composition] { return composition.makeAddAccount(); },
                               &composition.library()->changes());
                       }} {
    auto& library = *composition.library();
    const std::weak_ptr<WindowCommands> commands = composition.commands();
    // The window gets settingsSurface_ by address; that member is declared before mainWindow_ and
    // is therefore destroyed after it.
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
        SurfaceModels{&composition.calendars(), &composition.tasks(), &settingsSurface_},
    });
    menuBar_ = new ShellMenuBar({composition.commands(), composition.shortcuts(), [this] { showMainWindow(); },
                                 [&composition] { composition.supportFiles().showLogFile(); },
                                 [&composition] { composition.supportFiles().showDataFolder(); },
                                 [&composition] { composition.quits().request(QuitRequests::Source::menu); }});
    mainWindow_->setMenuBar(menuBar_);
    // With no message list among the children, the time of the first rows is simply not logged.
    if (auto* list = mainWindow_->findChild<MessageListView*>())
        new FirstRowsWatch(list->list());
    desktop_.setShowMainWindow([this] { showMainWindow(); });
    composition.setShowAddAccount([this] { showAddAccount(); });
    composition.setOpenComposer([this](const ComposeRequest& request) { openComposer(request); });
    commandsWatch_ = composition.commands()->changes().subscribe([this] { followOverview(); });
}

ApplicationWindows::~ApplicationWindows() {
    // Ended first, so that no change of the commands reaches followOverview while the windows are
    // being taken down.
    commandsWatch_.reset();
    composition_.setShowAddAccount({});
    composition_.setOpenComposer({});
    // The quit question has been answered by now: what the composers still hold goes without asking.
    for (auto& composer : composers_)
        if (composer) {
            composer->discard();
            delete composer;
        }
    // Both are null when their sheet has already gone, and deleting null does nothing.
    delete addAccount_;
    delete overview_;
    // The desktop was given a bare pointer to the tray icon, so it is cleared before tray_ is
    // destroyed after this body.
    desktop_.attachTray(nullptr);
    desktop_.setShowMainWindow({});
}

void ApplicationWindows::show() {
    keys_ = std::make_unique<KeyEventFilter>(ApplicationKeys::handler(composition_));
    showMainWindow();
    // tray_ then stays null and hasTray() false, which decides in mainWindowClosed what closing
    // the main window does.
    if (!TrayIcon::available())
        return;
    tray_ = std::make_unique<TrayIcon>([this] { showMainWindow(); },
                                       [this] { composition_.quits().request(QuitRequests::Source::tray); });
    desktop_.attachTray(tray_.get());
    tray_->show();
}

void ApplicationWindows::showMainWindow() {
    mainWindow_->show();
    // show() leaves a minimised window minimised. showNormal is kept to this case because it would
    // also undo a maximised window.
    if (mainWindow_->isMinimized())
        mainWindow_->showNormal();
    mainWindow_->raise();
    mainWindow_->activateWindow();
}

void ApplicationWindows::followOverview() {
    auto& commands = *composition_.commands();
    // Flag and sheet already agree, both up or both gone, so a change that does not concern the
    // sheet opens no second one.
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
    // Closing deletes the sheet, which turns overview_ null and lets a later request make a new
    // one.
    overview_->setAttribute(Qt::WA_DeleteOnClose);
    // When the user closes the sheet, the flag has to follow, or the commands would go on saying
    // it is open.
    QObject::connect(overview_, &QDialog::finished, mainWindow_.get(), [weak] {
        if (auto commands = weak.lock())
            commands->setShortcutOverviewOpen(false);
    });
    overview_->open();
}

// The main window comes up first because the sheet opens over it. A second request while a sheet
// exists only raises that one.
void ApplicationWindows::showAddAccount() {
    showMainWindow();
    if (addAccount_) {
        addAccount_->raise();
        return;
    }
    addAccount_ = new AddAccountView(
        composition_.makeAddAccount(),
        [this] {
            // The view may still be running its own code when it calls this, so the deletion is
            // left to the event loop.
            if (addAccount_)
                addAccount_->deleteLater();
        },
        mainWindow_.get());
    addAccount_->open();
}

// The request is copied into the callback, as the reference need not outlast this call. The window
// deletes itself on close; the destructor deletes those still open.
void ApplicationWindows::openComposer(const ComposeRequest& request) {
    auto* window =
        new ComposerWindow(composition_.shortcuts(), [this, request] { return composition_.makeComposer(request); });
    window->setAttribute(Qt::WA_DeleteOnClose);
    composition_.quitQuestion().composerOpened(request.id, [this] { showMainWindow(); });
    // The same request id pairs this with composerOpened above, so the quit question stops
    // counting this composer once it closes.
    QObject::connect(window, &ComposerWindow::closed, mainWindow_.get(),
                     [this, id = request.id] { composition_.quitQuestion().composerClosed(id); });
    // Drops the entries of deleted composers, so the vector does not grow with each one opened:
    // after three opened and two deleted, one entry stays before the new one is added.
    std::erase_if(composers_, [](const QPointer<ComposerWindow>& composer) { return composer.isNull(); });
    composers_.emplace_back(window);
    window->show();
    window->raise();
    window->activateWindow();
}

// Any effect other than requestQuit leaves the run going with the window hidden.
void ApplicationWindows::mainWindowClosed() {
    // Hidden already; without a tray nothing could bring it back, so closing it asks to quit.
    if (closingEffect(ClosingWindow::main, hasTray()) == WindowCloseEffect::requestQuit)
        composition_.quits().request(QuitRequests::Source::window);
}

} // namespace tolmo
