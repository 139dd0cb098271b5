// The composition root: builds what the application is made of, in start-up order, runs the main loop
// until a quit is requested, then takes it down in order.

#include "Application.h"

#include "TolmoCommon/AccountHealth.h"
#include "TolmoCommon/AppVersion.h"
#include "TolmoCommon/Confirmations.h"
#include "TolmoCommon/EnvironmentReport.h"
#include "TolmoCommon/Keyboard/ShortcutCapture.h"
#include "TolmoCommon/Keyboard/ShortcutRegistry.h"
#include "TolmoCommon/Log.h"
#include "TolmoCommon/LogFile.h"
#include "TolmoCommon/SessionMarker.h"
#include "TolmoCommon/SettingsStore.h"
#include "TolmoCommon/SupportFiles.h"
#include "TolmoCommon/Toasts.h"
#include "TolmoGoogle/GoogleAccess.h"
#include "TolmoGoogle/GoogleClient.h"
#include "TolmoMail/Commands/MailCommands.h"
#include "TolmoMail/Engine/IMAPClient.h"
#include "TolmoMail/Engine/MailLibrary.h"
#include "TolmoMail/Viewer/MailViewer.h"
#include "TolmoPlatform/CurlHTTPTransport.h"
#include "TolmoPlatform/ExecutorPool.h"
#include "TolmoPlatform/InstanceDoorbell.h"
#include "TolmoPlatform/InstanceLock.h"
#include "TolmoPlatform/MainQueue.h"
#include "TolmoPlatform/SystemClock.h"
#include "TolmoShared/AppIdentity.h"
#include "TolmoShared/DataFolder.h"
#include "TolmoShell/DefaultShortcuts.h"
#include "TolmoShell/KeyMonitor.h"
#include "TolmoShell/QuitRequests.h"
#include "TolmoShell/ShellState.h"
#include "TolmoShell/StartupHealth.h"
#include "TolmoShell/ThemeController.h"
#include "TolmoShell/UnreadBadge.h"
#include "TolmoShell/WindowCommands.h"
#include "TolmoStore/MailTree.h"
#include "TolmoStore/Schema/MailDatabase.h"
#include "TolmoStore/Schema/MigrationError.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <pthread.h>
#include <string>

namespace tolmo {

namespace {

// SIGTERM, SIGINT and SIGHUP ask for a clean quit. They are held back from the first instruction on, so
// one that arrives during start-up is answered by the main loop instead of ending the process uncleanly.
class QuitSignals {
public:
    QuitSignals() {
        sigemptyset(&signals_);
        for (int signal : {SIGTERM, SIGINT, SIGHUP})
            sigaddset(&signals_, signal);
        pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
    }

    // Hands them to the loop: `quit` runs on it at each one.
    template <class Quit> void deliverTo(boost::asio::signal_set& set, Quit quit) {
        wait(set, std::move(quit));
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr); // one that came during start-up arrives now
    }

private:
    template <class Quit> static void wait(boost::asio::signal_set& set, Quit quit) {
        set.async_wait([&set, quit](const boost::system::error_code& error, int) {
            if (error)
                return;
            quit();
            wait(set, quit);
        });
    }

    sigset_t signals_;
    sigset_t previous_;
};

// The log file comes first, so every later step's lines reach it. Without a home folder there is none;
// lines then stay in the process slot (the newest 1000) and the system log still gets each one.
std::shared_ptr<LogFile> installLogFile() {
    try {
        auto file = std::make_shared<LogFile>(LogFile::standardFolder(), LogFile::systemNow,
                                              LogFile::localTimeZone());
        LogFile::install(file);
        return file;
    } catch (const std::exception& error) {
        Log("Application").error(LogMessage::failure("log file not installed: ", error));
        return nullptr;
    }
}

// Without a window system the failure window is this message; nothing else starts.
int cannotOpenData(const std::exception& error) {
    const auto name = AppIdentity::displayName;
    std::fprintf(stderr, "%.*s Cannot Open Its Data\n%s\n", int(name.size()), name.data(), error.what());
    LogFile::drainInstalled();
    return 1;
}

// The mail database, brought up to date; a failed update has put the copy back (or says it could not).
std::unique_ptr<MailDatabase> openMailDatabase(const std::filesystem::path& dataFolder) {
    Log log{"Application"};
    try {
        auto database = std::make_unique<MailDatabase>(dataFolder / MailDatabase::fileName,
                                                       MailTree(DataFolder::mailTree(dataFolder)));
        if (database->unexportedBodies() != 0)
            log.notice({"migration left ", logPublic(database->unexportedBodies()),
                        " bodies outside the mail tree"});
        return database;
    } catch (const MigrationError& error) {
        // One line: whether the copy is back, where it is, why the update failed and why a restore did.
        log.error({"migrating the database failed, put back: ",
                   logPublic(std::string(error.restoreFailure() ? "false" : "true")), ", copy at ",
                   logPrivate(error.copy().string()), ", cause ", logPrivate(error.reason()),
                   ", restore failure ", logPrivate(error.restoreFailure().value_or("none"))});
        throw;
    } catch (const std::exception& error) {
        log.error(LogMessage::failure("database not opened: ", error));
        throw;
    }
}

// Started from a terminal with nothing to sync, a user would otherwise see nothing at all happen.
void tellWhenNoAccount(boost::asio::io_context& mainLoop, const MailStore& store,
                       const std::shared_ptr<LogFile>& logFile) {
    boost::asio::co_spawn(
        mainLoop,
        [&store, logFile]() -> boost::asio::awaitable<void> {
            const auto accounts = co_await store.accounts(); // never in a condition: g++ 12 miscompiles that
            if (!accounts.empty())
                co_return;
            const auto log = logFile ? logFile->folder().string() : std::string("(no log folder)");
            std::fprintf(stderr, "tolmo: no account yet, so nothing to sync; the log is in %s\n", log.c_str());
        },
        boost::asio::detached);
}

} // namespace

int runApplication(const ApplicationSeams& seams) {
    QuitSignals quitSignals;

    // One instance per data folder, settled before the log file, the session marker or the database are
    // touched: a second one leaves all of them as the first has them.
    std::filesystem::path dataFolder;
    std::optional<InstanceLock> instance;
    try {
        dataFolder = DataFolder::createIfMissing();
        instance = InstanceLock::acquire(dataFolder);
    } catch (const std::exception& error) {
        return cannotOpenData(error);
    }
    if (!instance) {
        // The running instance brings its window forward; this one opens nothing.
        std::fprintf(stderr, InstanceDoorbell::ring(dataFolder)
                                 ? "tolmo is already running; its window was asked to come forward.\n"
                                 : "tolmo is already running.\n");
        return 1;
    }

    auto logFile = installLogFile();
    const AppVersion version{TOLMO_VERSION, std::nullopt};
    EnvironmentReport::current(version).log();

    // The engine's actors, backfills and schedule run beside the main loop. Declared first so that it goes
    // last: the main loop's unfinished work, destroyed with the loop, still holds the engine's strands.
    ExecutorPool engineWork;
    boost::asio::io_context mainLoop;
    MainQueue::bind(std::make_shared<LoopMainQueue>(mainLoop));
    SystemClock clock;
    auto toasts = std::make_shared<Toasts>(clock, mainLoop.get_executor());
    Confirmations confirmations;

    std::optional<SettingsStore> settings;
    try {
        settings = SettingsStore::standard();
    } catch (const std::exception& error) { // no home folder to hold the settings
        return cannotOpenData(error);
    }

    const SessionMarker marker{dataFolder};
    // For the start-up health check, which offers to show that session's log file.
    const std::optional<UncleanSession> uncleanSession =
        marker.claim(logFile ? logFile->currentFile() : std::nullopt);
    QuitQuestion quitQuestion(confirmations);
    const SupportFiles supportFiles(dataFolder, logFile, toasts, seams.desktop.reveal);
    StartupHealth startupHealth(
        uncleanSession, confirmations,
        [&supportFiles](const UncleanSession& session) { supportFiles.showLogFile(session); });

    std::unique_ptr<MailDatabase> database;
    try {
        database = openMailDatabase(dataFolder);
    } catch (const std::exception& error) {
        return cannotOpenData(error);
    }

    const MailStore store(*database, MailTree(DataFolder::mailTree(dataFolder)));
    auto systemClock = std::make_shared<SystemClock>();
    CurlHTTPTransport::Options http;
    http.allowLoopbackHTTP = seams.allowLoopbackHTTP;
    http.trustAnchorsFile = seams.httpTrustAnchors.string();
    GoogleSignIn::Options signIn;
    signIn.allowLoopbackHTTP = seams.allowLoopbackHTTP;
    auto google = std::make_shared<GoogleAccess>(
        engineWork.executor(), dataFolder / GoogleClient::fileName,
        TokenStore(std::string(AppIdentity::bundleIdentifier), seams.secrets),
        std::make_shared<CurlHTTPTransport>(http), [] { return std::chrono::system_clock::now(); },
        systemClock, signIn);
    MailServers::AccessToken accessToken = [google](std::string address) {
        return google->accessToken(std::move(address));
    };
    auto servers = MailServers::oauth(accessToken, IMAPClient::servers(seams.imap, systemClock));
    auto health = std::make_shared<AccountHealth>(engineWork.executor());
    auto [wakes, wakeEvents] = MailLibrary::Wakes::make();
    if (seams.desktop.wakeSource)
        seams.desktop.wakeSource([events = wakeEvents] { events.yield(std::monostate{}); });
    auto library = std::make_shared<MailLibrary>(
        MailLibrary::Parts{store, servers, accessToken, *settings, health, std::move(wakes), *systemClock,
                           [] { return std::chrono::system_clock::now(); },
                           IMAPClient::watches(engineWork.executor()), engineWork.executor()});

    // The window's models, each given only what was made before it. The composer, the settings model, the
    // calendar and task libraries and the update check join here as they land: each fills its table or
    // seam of the window's commands.
    auto viewer = std::make_shared<MailViewer>(
        MailViewer::Parts{library, toasts, confirmations, *settings, engineWork.executor()});
    ShellState shell(*settings, ShellSurface::allIDs());
    ThemeController theme(*settings, seams.desktop.appearance);
    // Held by pointer or weakly: the quit waits for the library's last holders, the syncs, to let it go.
    MailLibrary* const mail = library.get();
    const std::weak_ptr<MailLibrary> weakLibrary = library;
    const std::weak_ptr<MailViewer> weakViewer = viewer;
    UnreadWatcher unread(
        [mail]() -> const auto& { return mail->folders(); }, library->changes(), seams.desktop.launcher);
    auto commands = WindowCommands::make({
        shell,
        theme,
        nullptr,
        {[weakLibrary, weakViewer, toasts](std::function<void()> showMail) {
             auto library = weakLibrary.lock();
             auto viewer = weakViewer.lock();
             if (!library || !viewer)
                 return std::vector<CommandBinding>();
             return MailCommands::bindings(library, viewer, toasts, std::move(showMail));
         },
         {},
         {}},
        [weakViewer] {
            auto viewer = weakViewer.lock();
            return viewer && viewer->selectedMessageID().has_value();
        },
        [mail] { return !mail->syncing().empty(); },
        [toasts](const std::string& text) { toasts->show(text); },
        [&supportFiles] { supportFiles.showDataFolder(); },
        [&supportFiles] { supportFiles.showLogFile(); },
        {},
        [weakViewer] {
            if (auto viewer = weakViewer.lock())
                viewer->openScopedInbox();
        },
    });
    ShortcutRegistry shortcuts(DefaultShortcuts::bindings(commands), DefaultShortcuts::systemShortcuts(),
                               *settings);
    ShortcutCapture capture;
    KeyMonitor keys(shortcuts, capture, commands);
    (void)keys; // the windows' key filter takes every press to it

    // Launch: the theme before any window draws, then the watchers, the window's commands and the library.
    theme.apply();
    unread.start();
    commands->start();
    library->start(); // with no account, nothing connects
    tellWhenNoAccount(mainLoop, store, logFile);
    boost::asio::co_spawn(mainLoop, startupHealth.check(), boost::asio::detached);

    // Rings of a later launch, from now on: one during start-up finds nobody and says only that tolmo runs.
    std::optional<InstanceDoorbell> doorbell;
    try {
        doorbell.emplace(mainLoop.get_executor(), dataFolder, seams.desktop.showMainWindow);
    } catch (const std::exception& error) {
        Log("Application").warning(LogMessage::failure("a second launch cannot reach this one: ", error));
    }

    Log("Application").info({"start-up finished"});

    // Every quit, whatever asks for it, takes one road: the quit question when composers are open, then the
    // library lets its IDLE connections go and closes the servers (each connection has 5 s for its LOGOUT)
    // before the loop ends.
    QuitRequests quits(mainLoop.get_executor(), quitQuestion,
                       {[library] { return library->close(); }, [&mainLoop] { mainLoop.stop(); }});
    boost::asio::signal_set quitRequests(mainLoop, SIGTERM, SIGINT, SIGHUP);
    quitSignals.deliverTo(quitRequests, [&quits] { quits.request(QuitRequests::Source::signal); });
    mainLoop.run();
    viewer.reset(); // its observations end with it, and with them its hold on the library

    // Quit, in order: what started last stops first; the log file is drained last. The syncs the library
    // started end on the closed servers; they hold the library until then.
    const auto settleBy = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    mainLoop.restart();
    while (library.use_count() > 1 && std::chrono::steady_clock::now() < settleBy)
        mainLoop.run_for(std::chrono::milliseconds(10));
    quitRequests.cancel();
    doorbell.reset();
    mainLoop.poll();
    library.reset();
    engineWork.join();
    database.reset();
    marker.release();
    MainQueue::bind(nullptr);
    LogFile::drainInstalled();
    return 0;
}

} // namespace tolmo
