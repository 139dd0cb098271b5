#pragma once

// Watches one folder over IDLE for as long as the mail engine wants: a loop of its own opens a channel,
// examines the folder, reports `watching`, then repeats IDLE periods of at most 28 minutes, reporting each
// change, until it is stopped or a step fails; then it closes the channel and reports `ended` once. It
// never retries: after `ended` the session is spent.

#include "TolmoIMAP/Server/MailServer.h"
#include "TolmoPlatform/Clock.h"
#include "TolmoPlatform/Promise.h"
#include "TolmoPlatform/Task.h"

#include <boost/asio/any_io_executor.hpp>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace tolmo::imap {

struct IdleReport {
    struct Ended {
        std::exception_ptr error; // null when stopped or cancelled
    };
    struct Watching {};
    struct Moved {};
    std::variant<Ended, Watching, Moved> kind;
};

class IMAPIdleSession : public std::enable_shared_from_this<IMAPIdleSession> {
public:
    using Open = std::function<boost::asio::awaitable<std::unique_ptr<IdleChannel>>()>;
    using Report = std::function<boost::asio::awaitable<void>(IdleReport)>;

    static constexpr Clock::Duration renewal = std::chrono::seconds(1680);
    static constexpr Clock::Duration goodbyeBound = std::chrono::seconds(5);

    // Opens nothing yet; the loop runs on `executor`.
    static std::shared_ptr<IMAPIdleSession> make(std::string path, Open open, std::shared_ptr<Clock> clock,
                                                 Report report, boost::asio::any_io_executor executor);

    // Starts the loop once; nothing after stop().
    void start();
    // Wakes the loop and waits for it at most five seconds, then cancels it and waits for its end. True
    // when it had ended (or never started) in time.
    boost::asio::awaitable<bool> stop();

private:
    IMAPIdleSession(std::string path, Open open, std::shared_ptr<Clock> clock, Report report,
                    boost::asio::any_io_executor executor);

    boost::asio::awaitable<void> run();
    boost::asio::awaitable<void> renewalOrStop();
    bool isStopping() const;

    std::string path_;
    Open open_;
    std::shared_ptr<Clock> clock_;
    Report report_;
    boost::asio::any_io_executor executor_;

    mutable std::mutex mutex_;
    std::optional<Task<void>> loop_;
    bool isStopping_ = false;
    Promise<void> stopAsked_;
};

} // namespace tolmo::imap
