#include "Composition.h"
#include "SettingsModelNavigation.h"

#include "TolmoCalendars/InvitationService.h"
#include "TolmoCommon/AccountHealth.h"
#include "TolmoCommon/Log.h"
#include "TolmoCompose/ComposeCommands.h"
#include "TolmoGoogle/GoogleClient.h"
#include "TolmoMail/Commands/MailCommands.h"
#include "TolmoMail/Engine/IMAPClient.h"
#include "TolmoPlatform/CurlHTTPTransport.h"
#include "TolmoShared/AppIdentity.h"
#include "TolmoShared/DataFolder.h"
#include "TolmoShell/DefaultShortcuts.h"
#include "TolmoShell/ShellSurface.h"
#include "TolmoStore/MailTree.h"
#include "TolmoStore/Schema/MigrationError.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <cstdio>
#include <exception>
#include <string>

namespace tolmo {

namespace {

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
        throw CannotOpenData(error.what());
    } catch (const std::exception& error) {
        log.error(LogMessage::failure("database not opened: ", error));
        throw CannotOpenData(error.what());
    }
}

// Started from a terminal with nothing to sync, a user would otherwise see nothing at all happen.
void tellWhenNoAccount(boost::asio::any_io_executor main, const MailStore& store,
                       const std::shared_ptr<LogFile>& logFile) {
    boost::asio::co_spawn(
        main,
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

Composition::Composition(const ApplicationSeams& seams, Instance instance, std::shared_ptr<LogFile> logFile,
                         boost::asio::any_io_executor main)
    : main_(std::move(main)), desktop_(seams.desktop.value_or(DesktopParts::headless())), instance_(std::move(instance)),
      logFile_(std::move(logFile)), version_(appVersion()),
      systemClock_(std::make_shared<SystemClock>()), toasts_(std::make_shared<Toasts>(clock_, main_)),
      quitQuestion_(confirmations_) {
    const auto& dataFolder = instance_.dataFolder;
    try {
        settings_ = SettingsStore::standard();
    } catch (const std::exception& error) { // no home folder to hold the settings
        throw CannotOpenData(error.what());
    }

    marker_.emplace(dataFolder);
    // For the start-up health check, which offers to show that session's log file.
    const std::optional<UncleanSession> uncleanSession =
        marker_->claim(logFile_ ? logFile_->currentFile() : std::nullopt);
    supportFiles_.emplace(dataFolder, logFile_, toasts_, desktop_.reveal);
    startupHealth_.emplace(uncleanSession, confirmations_, [this](const UncleanSession& session) {
        supportFiles_->showLogFile(session);
    });

    database_ = openMailDatabase(dataFolder);
    store_.emplace(*database_, MailTree(DataFolder::mailTree(dataFolder)));
    CurlHTTPTransport::Options http;
    http.allowLoopbackHTTP = seams.allowLoopbackHTTP;
    http.trustAnchorsFile = seams.httpTrustAnchors.string();
    http_ = std::make_shared<CurlHTTPTransport>(http);
    GoogleSignIn::Options signIn;
    signIn.allowLoopbackHTTP = seams.allowLoopbackHTTP;
    google_ = std::make_shared<GoogleAccess>(
        engineWork_.executor(), dataFolder / GoogleClient::fileName,
        TokenStore(std::string(AppIdentity::bundleIdentifier), seams.secrets), http_,
        [] { return std::chrono::system_clock::now(); }, systemClock_, signIn);
    MailServers::AccessToken accessToken = [google = google_](std::string address) {
        return google->accessToken(std::move(address));
    };
    auto servers = MailServers::oauth(accessToken, IMAPClient::servers(seams.imap, systemClock_));
    auto health = std::make_shared<AccountHealth>(engineWork_.executor());
    auto [wakes, wakeEvents] = MailLibrary::Wakes::make();
    if (desktop_.wakeSource)
        desktop_.wakeSource([events = wakeEvents] { events.yield(std::monostate{}); });
    library_ = std::make_shared<MailLibrary>(
        MailLibrary::Parts{*store_, servers, accessToken, *settings_, health, std::move(wakes), *systemClock_,
                           [] { return std::chrono::system_clock::now(); },
                           IMAPClient::watches(engineWork_.executor()), engineWork_.executor()});

    // The window's models, each given only what was made before it.
    viewer_ = std::make_shared<MailViewer>(
        MailViewer::Parts{library_, toasts_, confirmations_, *settings_, engineWork_.executor()});
    makeCalendarsAndTasks(seams.google);
    makeUpdateCheck(seams);
    shell_.emplace(*settings_, ShellSurface::allIDs());
    theme_.emplace(*settings_, desktop_.appearance);
    settingsModel_.emplace(*settings_);
    // Held by pointer or weakly: the quit waits for the library's last holders, the syncs, to let it go.
    MailLibrary* const mail = library_.get();
    const std::weak_ptr<MailLibrary> weakLibrary = library_;
    const std::weak_ptr<MailViewer> weakViewer = viewer_;
    unread_.emplace([mail]() -> const auto& { return mail->folders(); }, library_->changes(),
                    desktop_.launcher);
    commands_ = WindowCommands::make({
        *shell_,
        *theme_,
        std::make_shared<SettingsModelNavigation>(*settingsModel_),
        {[weakLibrary, weakViewer, toasts = toasts_](std::function<void()> showMail) {
             auto library = weakLibrary.lock();
             auto viewer = weakViewer.lock();
             if (!library || !viewer)
                 return std::vector<CommandBinding>();
             return MailCommands::bindings(library, viewer, toasts, std::move(showMail));
         },
         [this, weakLibrary, weakViewer] {
             auto library = weakLibrary.lock();
             auto viewer = weakViewer.lock();
             if (!library || !viewer)
                 return std::vector<CommandBinding>();
             return ComposeCommands::bindings(library, viewer, [this](const ComposeRequest& request) {
                 if (openComposer_)
                     openComposer_(request);
             });
         },
         [updates = std::weak_ptr<UpdateController>(updates_)] {
             auto controller = updates.lock();
             if (!controller)
                 return std::vector<CommandBinding>();
             CommandBinding::Options options;
             options.unavailableReason = [controller] { return controller->unavailableReason(); };
             return std::vector<CommandBinding>{CommandBinding(
                 WindowCommands::checkUpdates(),
                 [controller](const CommandArguments&) { controller->checkForUpdates(); },
                 std::move(options))};
         }},
        [weakViewer] {
            auto viewer = weakViewer.lock();
            return viewer && viewer->selectedMessageID().has_value();
        },
        [mail] { return !mail->syncing().empty(); },
        [toasts = toasts_](const std::string& text) { toasts->show(text); },
        [this] { supportFiles_->showDataFolder(); },
        [this] { supportFiles_->showLogFile(); },
        [this] {
            if (showAddAccount_)
                showAddAccount_();
        },
        [weakViewer] {
            if (auto viewer = weakViewer.lock())
                viewer->openScopedInbox();
        },
    });
    shortcuts_.emplace(DefaultShortcuts::bindings(commands_), DefaultShortcuts::systemShortcuts(),
                       *settings_);
    keys_.emplace(*shortcuts_, capture_, commands_);
    shortcutsSection_.emplace(*shortcuts_, capture_, confirmations_, commands_->availableCommands());
}

Composition::~Composition() = default;

void Composition::makeUpdateCheck(const ApplicationSeams& seams) {
    std::optional<UpdateChecker> checker;
    if (auto feed = UpdateController::configuredFeed()) {
        CurlHTTPTransport::Options http;
        http.trustAnchorsFile = seams.httpTrustAnchors.string();
        http.maximumBodyBytes = UpdateChecker::maximumFeedBytes;
        checker.emplace(std::make_shared<CurlHTTPTransport>(http), *feed, version_.marketing.value_or("0"));
    }
    updates_ = std::make_shared<UpdateController>(main_, std::move(checker));
    updateAnnouncer_.emplace(*updates_, toasts_, desktop_.openBrowser);
}

void Composition::makeCalendarsAndTasks(const GoogleServices& services) {
    // Each account's calls carry its own access token, to Google's services only.
    const auto token = [google = google_](const AccountRecord& account) -> AccessTokenFunction {
        return [google, address = account.address] { return google->accessToken(address); };
    };
    const CalendarSync::ClientFactory calendarClient =
        [http = http_, token, base = services.calendar](const AccountRecord& account) {
            return GoogleCalendarClient(http, token(account), base);
        };
    const TaskSync::ClientFactory taskClient = [http = http_, token,
                                                base = services.tasks](const AccountRecord& account) {
        return GoogleTasksClient(http, token(account), base);
    };
    const auto wallClock = [] { return std::chrono::system_clock::now(); };
    const double now = std::chrono::duration<double>(wallClock().time_since_epoch()).count();

    calendars_ = std::make_shared<CalendarLibrary>(CalendarLibrary::Parts{
        CalendarStore(*database_), *store_,
        std::make_shared<CalendarSync>(engineWork_.executor(), CalendarStore(*database_), calendarClient,
                                       wallClock),
        clock_, &CalendarDays::current, now});
    tasks_ = std::make_shared<TaskLibrary>(TaskLibrary::Parts{
        TaskStore(*database_), *store_,
        std::make_shared<TaskSync>(engineWork_.executor(), TaskStore(*database_), taskClient), toasts_,
        clock_});
    viewer_->setInvitations(
        std::make_shared<InvitationService>(CalendarStore(*database_), *store_, calendarClient));
}

std::shared_ptr<AddAccountModel> Composition::makeAddAccount() const {
    return std::make_shared<AddAccountModel>(main_, google_, *store_, desktop_.openBrowser,
                                             [] { return std::chrono::system_clock::now(); });
}

std::shared_ptr<ComposerModel> Composition::makeComposer(const ComposeRequest& request) const {
    return std::make_shared<ComposerModel>(
        ComposerModel::Parts{request, library_, toasts_, engineWork_.executor(), {}});
}

AppVersion Composition::appVersion() {
    return AppVersion{TOLMO_VERSION, std::nullopt};
}

void Composition::launch(std::function<void()> showWindows, std::function<void()> terminate) {
    // Every quit, whatever asks for it, takes one road: the quit question when composers are open, then the
    // library lets its IDLE connections go and closes the servers (each connection has 5 s for its LOGOUT)
    // before the loop ends.
    // The library by pointer: a holder here would keep the settling after the loop waiting for it.
    quits_.emplace(main_, quitQuestion_,
                   QuitRequests::Steps{[library = library_.get()] { return library->close(); }, std::move(terminate)});

    theme_->apply();
    if (showWindows)
        showWindows();
    updates_->start();
    unread_->start();
    startLibraries();
    tellWhenNoAccount(main_, *store_, logFile_);
    boost::asio::co_spawn(main_, startupHealth_->check(), boost::asio::detached);

    // Rings of a later launch, from now on: one during start-up finds nobody and says only that tolmo runs.
    try {
        doorbell_.emplace(main_, instance_.dataFolder, desktop_.showMainWindow);
    } catch (const std::exception& error) {
        Log("Application").warning(LogMessage::failure("a second launch cannot reach this one: ", error));
    }
    Log("Application").info({"start-up finished"});
}

void Composition::startLibraries() {
    if (!settlingScope_) {
        // Whenever the accounts or the folders change: the scoped inbox while no list is on show, every
        // account again once the chosen one is gone.
        settlingScope_ = library_->changes().subscribe([weak = std::weak_ptr<MailViewer>(viewer_)] {
            if (auto viewer = weak.lock())
                viewer->settleScope();
        });
        viewer_->settleScope();
    }
    library_->start(); // with no account, nothing connects
    calendars_->start();
    tasks_->start();
    commands_->start();
}

void Composition::finish(const std::function<void(std::chrono::milliseconds)>& runFor) {
    if (finished_)
        return;
    finished_ = true;
    settlingScope_.reset();
    viewer_.reset(); // its observations end with it, and with them its hold on the library

    // In order: what started last stops first. The syncs the library started end on the closed servers;
    // they hold the library until then.
    const auto settleBy = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (library_.use_count() > 1 && std::chrono::steady_clock::now() < settleBy)
        runFor(std::chrono::milliseconds(10));
    doorbell_.reset();
    calendars_->stop();
    tasks_->stop();
    runFor(std::chrono::milliseconds(0));
    keys_.reset();
    shortcuts_.reset();
    commands_.reset();
    unread_.reset();
    tasks_.reset();
    calendars_.reset();
    library_.reset();
    engineWork_.join();
    database_.reset();
    marker_->release();
}

} // namespace tolmo
