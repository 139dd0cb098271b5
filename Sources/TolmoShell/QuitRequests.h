#pragma once

#include "TolmoCommon/Log.h"
#include "TolmoShell/QuitQuestion.h"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <functional>
#include <string_view>

namespace tolmo {

// The one road out of the application, whatever asks: the menu, the tray, the keys, the session manager
// or a signal. While a quit is under way (its question waits, or the library closes) a second request
// adds nothing: it asks no second question; only a signal answers a question on show with Quit. The caller's teardown after `terminate` releases the session
// marker and drains the log, so every road that ends the process passes there. Main thread only.
class QuitRequests {
public:
    enum class Source { menu, tray, keyboard, window, sessionManager, signal };

    struct Steps {
        // Lets the connections go (each has its time for LOGOUT).
        std::function<boost::asio::awaitable<void>()> closeLibrary;
        // Ends the main loop; called once, after the library closed.
        std::function<void()> terminate;
    };

    QuitRequests(boost::asio::any_io_executor main, QuitQuestion& question, Steps steps,
                 Log log = Log("QuitRequests"));

    // Starts a quit unless one is under way; true when this request started it.
    bool request(Source source);
    bool isQuitting() const { return quitting_; }

    static std::string_view text(Source source);

private:
    boost::asio::awaitable<void> quit();

    boost::asio::any_io_executor main_;
    QuitQuestion& question_;
    Steps steps_;
    Log log_;
    bool quitting_ = false;
};

// What closing a window comes to. The main window only hides while a tray icon can bring it back; without
// one, closing it is a quit request (which asks first when composers are open). Closing the failure window
// ends the application at once; closing a composer never quits.
enum class WindowCloseEffect { hide, requestQuit, quitNow, close };
enum class ClosingWindow { main, composer, failure };
WindowCloseEffect closingEffect(ClosingWindow window, bool trayAvailable);

} // namespace tolmo
