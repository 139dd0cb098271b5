// The application's run: the instance settled, the Qt loop made (with windows when there is a window
// system), the composition built on it, the loop run until a quit ends it, then everything taken down in
// order.

#include "Application.h"

#include "ApplicationWindows.h"
#include "Composition.h"
#include "QuitSignals.h"
#include "WindowSystem.h"

#include "TolmoCommon/EnvironmentReport.h"
#include "TolmoCommon/Log.h"
#include "TolmoCommon/LogFile.h"
#include "TolmoCommon/Views/QtMainQueue.h"
#include "TolmoPlatform/InstanceDoorbell.h"
#include "TolmoPlatform/InstanceLock.h"
#include "TolmoPlatform/MainQueue.h"
#include "TolmoShared/AppIdentity.h"
#include "TolmoShared/DataFolder.h"
#include "TolmoMail/Views/MessageWebView.h"
#include "TolmoShell/Views/FailureWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <variant>

namespace tolmo {

namespace {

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
int cannotOpenData(const std::string& reason) {
    const auto name = AppIdentity::displayName;
    std::fprintf(stderr, "%.*s Cannot Open Its Data\n%s\n", int(name.size()), name.data(), reason.c_str());
    LogFile::drainInstalled();
    return 1;
}

struct AlreadyRunning {
    std::filesystem::path dataFolder;
};

// One instance per data folder, settled before the log file, the session marker or the database are
// touched: a second one leaves all of them as the first has them.
std::variant<Composition::Instance, AlreadyRunning, CannotOpenData> claimInstance() {
    try {
        auto dataFolder = DataFolder::createIfMissing();
        auto lock = InstanceLock::acquire(dataFolder);
        if (!lock)
            return AlreadyRunning{dataFolder};
        return Composition::Instance{std::move(dataFolder), std::move(*lock)};
    } catch (const std::exception& error) {
        return CannotOpenData(error.what());
    }
}

// Runs the Qt loop for about `time`, or handles what is pending when it is zero.
void runLoopFor(std::chrono::milliseconds time) {
    if (time.count() == 0) {
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

// The reading pane's engine learns our page schemes before the application object exists (it drops
// requests of schemes it learns later). Its sandbox cannot start for root, which then runs it without.
void prepareWebEngine() {
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    MessageWebView::registerSchemes();
}

// With windows the failure window is all there is; closing it, or a quit signal, ends the run.
int showFailureWindow(const std::string& reason, QuitSignals& quitSignals) {
    cannotOpenData(reason);
    FailureWindow window(QString::fromStdString(reason));
    QObject::connect(&window, &FailureWindow::closed, [] { QCoreApplication::exit(1); });
    quitSignals.deliverTo([] { QCoreApplication::exit(1); });
    window.show();
    window.raise();
    window.activateWindow();
    return QCoreApplication::exec();
}

} // namespace

int runApplication(const ApplicationSeams& seams) {
    QuitSignals quitSignals;

    auto claimed = claimInstance();
    if (auto* running = std::get_if<AlreadyRunning>(&claimed)) {
        // The running instance brings its window forward; this one opens nothing.
        std::fprintf(stderr, InstanceDoorbell::ring(running->dataFolder)
                                 ? "tolmo is already running; its window was asked to come forward.\n"
                                 : "tolmo is already running.\n");
        return 1;
    }
    auto logFile = installLogFile();
    EnvironmentReport::current(Composition::appVersion()).log();

    const bool windowed = WindowSystem::available();
    int argc = 1;
    char name[] = "tolmo";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> application;
    if (windowed) {
        prepareWebEngine();
        QGuiApplication::setDesktopFileName(QString::fromUtf8(AppIdentity::bundleIdentifier.data(),
                                                              int(AppIdentity::bundleIdentifier.size())));
        auto windows = std::make_unique<QApplication>(argc, argv);
        // Closing a window takes the quit road or hides it; Qt never ends the loop behind that road's back.
        windows->setQuitOnLastWindowClosed(false);
        application = std::move(windows);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    auto failed = [&](const std::string& reason) {
        return windowed ? showFailureWindow(reason, quitSignals) : cannotOpenData(reason);
    };
    if (auto* failure = std::get_if<CannotOpenData>(&claimed))
        return failed(failure->what());

    auto mainQueue = std::make_shared<QtMainQueue>();
    MainQueue::bind(mainQueue);
    std::optional<WindowedDesktop> desktop;
    if (windowed)
        desktop.emplace();
    std::optional<Composition> composition;
    try {
        ApplicationSeams chosen = seams;
        if (!chosen.desktop)
            chosen.desktop = desktop ? desktop->parts() : DesktopParts::headless();
        composition.emplace(chosen, std::move(std::get<Composition::Instance>(claimed)), logFile,
                            mainQueue->executor());
    } catch (const CannotOpenData& error) {
        composition.reset();
        desktop.reset();
        MainQueue::bind(nullptr);
        return failed(error.what());
    }

    std::optional<ApplicationWindows> windows;
    if (desktop)
        windows.emplace(*composition, *desktop);
    composition->launch([&] {
        if (!windows)
            return;
        windows->show();
        if (seams.windowsShown)
            seams.windowsShown(*composition, *windows);
    },
                        [] { QCoreApplication::exit(0); });
    quitSignals.deliverTo([&composition] { composition->quits().request(QuitRequests::Source::signal); });
    if (windowed)
        WindowSystem::answerSessionManager(*static_cast<QGuiApplication*>(application.get()), [&composition] {
            composition->quits().request(QuitRequests::Source::sessionManager);
        });
    QCoreApplication::exec();

    windows.reset();
    composition->finish(runLoopFor);
    composition.reset();
    desktop.reset();
    MainQueue::bind(nullptr);
    mainQueue.reset();
    application.reset();
    LogFile::drainInstalled();
    return 0;
}

} // namespace tolmo
