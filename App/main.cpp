// The composition root: builds what the application is made of, in start-up order, runs the main loop
// until a quit is requested, then takes it down in order.

#include "TolmoCommon/Log.h"
#include "TolmoCommon/LogFile.h"
#include "TolmoPlatform/MainQueue.h"
#include "TolmoShared/AppIdentity.h"
#include "TolmoShared/DataFolder.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <pthread.h>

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

    // Hands them to the loop: `quit` runs on it at the first one.
    template <class Quit> void deliverTo(boost::asio::signal_set& set, Quit quit) {
        set.async_wait([quit](const boost::system::error_code& error, int) {
            if (!error)
                quit();
        });
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr); // one that came during start-up arrives now
    }

private:
    sigset_t signals_;
    sigset_t previous_;
};

// The log file comes first, so every later step's lines reach it. Without a home folder there is none;
// lines then stay in the process slot (the newest 1000) and the system log still gets each one.
void installLogFile() {
    try {
        tolmo::LogFile::install(std::make_shared<tolmo::LogFile>(
            tolmo::LogFile::standardFolder(), tolmo::LogFile::systemNow, tolmo::LogFile::localTimeZone()));
    } catch (const std::exception& error) {
        tolmo::Log("Application").error(tolmo::LogMessage::failure("log file not installed: ", error));
    }
}

} // namespace

int main() {
    QuitSignals quitSignals;

    installLogFile();

    std::filesystem::path dataFolder;
    try {
        dataFolder = tolmo::DataFolder::createIfMissing();
    } catch (const std::exception& error) {
        // Without a window system the failure window is this message; nothing else starts.
        const auto name = tolmo::AppIdentity::displayName;
        std::fprintf(stderr, "%.*s Cannot Open Its Data\n%s\n", int(name.size()), name.data(), error.what());
        tolmo::LogFile::drainInstalled();
        return 1;
    }

    boost::asio::io_context mainLoop;
    tolmo::MainQueue::bind(std::make_shared<tolmo::LoopMainQueue>(mainLoop));

    boost::asio::signal_set quitRequests(mainLoop, SIGTERM, SIGINT, SIGHUP);
    quitSignals.deliverTo(quitRequests, [&mainLoop] { mainLoop.stop(); });
    mainLoop.run();

    // Quit, in order: what started last stops first; the log file is drained last.
    tolmo::MainQueue::bind(nullptr);
    tolmo::LogFile::drainInstalled();
    return 0;
}
