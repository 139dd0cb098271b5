/*
 * Runs a quit as one coroutine: ask if composers are open, close the library, then end the main
 * loop. A single flag, set by the request and cleared only by a refusal, keeps a second quit from
 * starting.
 */
#include "TolmoShell/QuitRequests.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

namespace tolmo {

QuitRequests::QuitRequests(boost::asio::any_io_executor main, QuitQuestion& question, Steps steps, Log log)
    : main_(std::move(main)), question_(question), steps_(std::move(steps)), log_(std::move(log)) {}

std::string_view QuitRequests::text(Source source) {
    switch (source) {
    case Source::menu:
        return "from the menu";
    case Source::tray:
        return "from the tray";
    case Source::keyboard:
        return "by key";
    case Source::window:
        return "by closing the main window";
    case Source::sessionManager:
        return "by the session manager";
    case Source::signal:
        return "by a signal";
    }
    return "";
}

bool QuitRequests::request(Source source) {
    if (quitting_) {
        // A signal cannot wait for the user (the system stops the process soon after): it answers the
        // question on show with Quit, so the quit still lets every connection go.
        if (source == Source::signal && question_.answerQuit()) {
            log_.notice({"quit requested again ", logPublic(text(source)), "; the quit question is answered Quit"});
            return false;
        }
        log_.info({"quit requested again ", logPublic(text(source)), "; one is under way"});
        return false;
    }
    // Set before the coroutine is spawned, so a request that arrives before it first runs is
    // already turned away.
    quitting_ = true;
    log_.notice({"quit requested ", logPublic(text(source))});
    // The coroutine works on this object's members and nobody holds its result, so the object must
    // outlive it.
    boost::asio::co_spawn(main_, quit(), boost::asio::detached);
    return true;
}

boost::asio::awaitable<void> QuitRequests::quit() {
    bool confirmed = true;
    if (question_.isNeeded())
        confirmed = co_await question_.ask(); // into a variable: g++ 12 miscompiles one in a condition
    if (!confirmed) {
        log_.notice("quit cancelled: composers stay open");
        // Without this, one "Cancel" would block every later quit.
        quitting_ = false;
        co_return;
    }
    // Awaited to its end before terminate. Either step may be left empty and is then skipped, and
    // the flag stays set afterwards.
    if (steps_.closeLibrary)
        co_await steps_.closeLibrary();
    if (steps_.terminate)
        steps_.terminate();
}

WindowCloseEffect closingEffect(ClosingWindow window, bool trayAvailable) {
    switch (window) {
    case ClosingWindow::main:
        return trayAvailable ? WindowCloseEffect::hide : WindowCloseEffect::requestQuit;
    case ClosingWindow::composer:
        return WindowCloseEffect::close;
    case ClosingWindow::failure:
        return WindowCloseEffect::quitNow;
    }
    return WindowCloseEffect::close;
}

} // namespace tolmo
