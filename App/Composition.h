#pragma once

// The composition root: every long-lived object of the application, built once in start-up order, each
// handed only what was made before it, and kept for the life of the run so that windows can be made from
// them. Building starts no work; launch() starts it, finish() takes it down in order.

#include "ApplicationSeams.h"

#include "TolmoAccounts/AddAccountModel.h"
#include "TolmoCalendars/CalendarLibrary.h"
#include "TolmoCompose/ComposeRequest.h"
#include "TolmoCompose/ComposerModel.h"
#include "TolmoCommon/AppVersion.h"
#include "TolmoCommon/Confirmations.h"
#include "TolmoCommon/Keyboard/ShortcutCapture.h"
#include "TolmoCommon/Keyboard/ShortcutRegistry.h"
#include "TolmoCommon/LogFile.h"
#include "TolmoCommon/SessionMarker.h"
#include "TolmoCommon/SettingsStore.h"
#include "TolmoCommon/SupportFiles.h"
#include "TolmoCommon/Toasts.h"
#include "TolmoGoogle/GoogleAccess.h"
#include "TolmoMail/Engine/MailLibrary.h"
#include "TolmoMail/Viewer/MailViewer.h"
#include "TolmoPlatform/ExecutorPool.h"
#include "TolmoPlatform/InstanceDoorbell.h"
#include "TolmoPlatform/InstanceLock.h"
#include "TolmoPlatform/SystemClock.h"
#include "TolmoSettings/SettingsModel.h"
#include "TolmoSettings/ShortcutsSectionModel.h"
#include "TolmoShell/KeyMonitor.h"
#include "TolmoShell/QuitQuestion.h"
#include "TolmoShell/QuitRequests.h"
#include "TolmoShell/ShellState.h"
#include "TolmoShell/StartupHealth.h"
#include "TolmoShell/ThemeController.h"
#include "TolmoShell/UnreadBadge.h"
#include "TolmoShell/WindowCommands.h"
#include "TolmoStore/MailStore.h"
#include "TolmoStore/Schema/MailDatabase.h"
#include "TolmoTasks/TaskLibrary.h"
#include "TolmoUpdates/UpdateAnnouncer.h"
#include "TolmoUpdates/UpdateController.h"

#include <boost/asio/any_io_executor.hpp>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace tolmo {

// Why the application cannot start: the sentence the failure window shows.
class CannotOpenData : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Composition {
public:
    // The data folder this run holds the instance lock of.
    struct Instance {
        std::filesystem::path dataFolder;
        InstanceLock lock;
    };

    // Handed the run's data folder and log file (absent without a home folder), the main thread's executor
    // and the desktop's parts. Throws CannotOpenData when the settings or the database cannot be opened;
    // by then the session marker is claimed and stays so.
    Composition(const ApplicationSeams& seams, Instance instance, std::shared_ptr<LogFile> logFile,
                boost::asio::any_io_executor main);
    ~Composition();
    Composition(const Composition&) = delete;
    Composition& operator=(const Composition&) = delete;

    // Starts the run on the main thread: the theme before any window draws, then `showWindows`, the
    // update check, the watchers, the window's commands, the libraries, the start-up health check and the
    // doorbell of later launches. Every quit, from whatever source, goes through quits(); its last step calls
    // `terminate`, which ends the main loop.
    void launch(std::function<void()> showWindows, std::function<void()> terminate);
    QuitRequests& quits() { return *quits_; }
    // Each showing of the main window: the mail, calendar and task libraries start (once) and the window's
    // commands start.
    void startLibraries();

    // After the main loop ended and every window is gone: lets the library's last holders go (running the
    // main loop through `runFor` meanwhile, at most 2 s), then stops what started last first. The session
    // marker is released; a composition never finished leaves it claimed.
    void finish(const std::function<void(std::chrono::milliseconds)>& runFor);

    const DesktopParts& desktop() const { return desktop_; }
    const std::filesystem::path& dataFolder() const { return instance_.dataFolder; }
    // This build's version.
    static AppVersion appVersion();
    const AppVersion& version() const { return version_; }
    const std::shared_ptr<Toasts>& toasts() const { return toasts_; }
    Confirmations& confirmations() { return confirmations_; }
    SettingsStore& settings() { return *settings_; }
    QuitQuestion& quitQuestion() { return quitQuestion_; }
    const SupportFiles& supportFiles() const { return *supportFiles_; }
    const MailStore& store() const { return *store_; }
    const std::shared_ptr<MailLibrary>& library() const { return library_; }
    const std::shared_ptr<MailViewer>& viewer() const { return viewer_; }
    ShellState& shell() { return *shell_; }
    ThemeController& theme() { return *theme_; }
    UnreadWatcher& unread() { return *unread_; }
    const std::shared_ptr<WindowCommands>& commands() const { return commands_; }
    ShortcutRegistry& shortcuts() { return *shortcuts_; }
    ShortcutCapture& capture() { return capture_; }
    KeyMonitor& keys() { return *keys_; }
    SettingsModel& settingsModel() { return *settingsModel_; }
    ShortcutsSectionModel& shortcutsSection() { return *shortcutsSection_; }
    CalendarLibrary& calendars() { return *calendars_; }
    TaskLibrary& tasks() { return *tasks_; }
    UpdateController& updates() { return *updates_; }
    // A fresh add-account flow, for the window's sheet.
    std::shared_ptr<AddAccountModel> makeAddAccount() const;
    // How the windows show that sheet, which the command "account.add" asks for; none while no window can.
    void setShowAddAccount(std::function<void()> show) { showAddAccount_ = std::move(show); }
    // The model of a composer window opened for the request.
    std::shared_ptr<ComposerModel> makeComposer(const ComposeRequest& request) const;
    // How the windows open a composer, which the commands "mail.compose", "mail.reply", ... ask for; none
    // while no window can.
    void setOpenComposer(std::function<void(const ComposeRequest&)> open) { openComposer_ = std::move(open); }

private:
    void makeCalendarsAndTasks(const GoogleServices& services);
    void makeUpdateCheck(const ApplicationSeams& seams);

    boost::asio::any_io_executor main_;
    DesktopParts desktop_;
    Instance instance_;
    std::shared_ptr<LogFile> logFile_;
    AppVersion version_;
    // The engine's actors, backfills and schedule run beside the main loop. It goes after everything the
    // main loop's unfinished work may still hold, which holds the engine's strands.
    ExecutorPool engineWork_;
    SystemClock clock_;
    std::shared_ptr<SystemClock> systemClock_;
    std::shared_ptr<Toasts> toasts_;
    Confirmations confirmations_;
    std::optional<SettingsStore> settings_;
    std::optional<SessionMarker> marker_;
    QuitQuestion quitQuestion_;
    std::optional<SupportFiles> supportFiles_;
    std::optional<StartupHealth> startupHealth_;
    std::unique_ptr<MailDatabase> database_;
    std::optional<MailStore> store_;
    std::shared_ptr<HTTPTransport> http_;
    std::shared_ptr<GoogleAccess> google_;
    std::shared_ptr<MailLibrary> library_;
    std::shared_ptr<MailViewer> viewer_;
    std::shared_ptr<CalendarLibrary> calendars_;
    std::shared_ptr<TaskLibrary> tasks_;
    std::shared_ptr<UpdateController> updates_;
    std::optional<UpdateAnnouncer> updateAnnouncer_;
    std::optional<ShellState> shell_;
    std::optional<ThemeController> theme_;
    std::optional<SettingsModel> settingsModel_;
    std::optional<UnreadWatcher> unread_;
    std::shared_ptr<WindowCommands> commands_;
    std::optional<ShortcutRegistry> shortcuts_;
    ShortcutCapture capture_;
    std::optional<KeyMonitor> keys_;
    std::optional<ShortcutsSectionModel> shortcutsSection_;
    std::function<void()> showAddAccount_;
    std::function<void(const ComposeRequest&)> openComposer_;
    // The viewer's list follows the accounts and folders as they come and go.
    std::optional<ChangeSignal::Subscription> settlingScope_;
    std::optional<QuitRequests> quits_;
    std::optional<InstanceDoorbell> doorbell_;
    bool finished_ = false;
};

} // namespace tolmo
