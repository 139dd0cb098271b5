#pragma once

#include "TolmoIMAP/Server/MailServer.h"
#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/Clock.h"

#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace tolmo::testing {

// A server whose next session starts only once the clock has moved on, and may then fail, also when its
// caller gave up waiting meanwhile (as a connection torn down under a dropped request reports its loss):
// a slow body fetch, and one whose failure comes late.
class PacedMailServer final : public imap::MailServer {
public:
    PacedMailServer(std::shared_ptr<imap::MailServer> inner, Clock& clock)
        : inner_(std::move(inner)), clock_(clock) {}

    void slowNextSession(Clock::Duration delay, std::exception_ptr failure = nullptr) {
        pace_ = Pace{delay, std::move(failure)};
    }
    bool isWaiting() const { return waiting_; }
    int slowSessionsEnded() const { return ended_; }

    boost::asio::awaitable<void> withSession(SessionBody body) override {
        if (auto pace = std::exchange(pace_, std::nullopt)) {
            waiting_ = true;
            bool abandoned = false;
            try {
                co_await clock_.sleep(pace->delay);
            } catch (const CancellationError&) {
                abandoned = true;
            }
            waiting_ = false;
            ++ended_;
            if (pace->failure)
                std::rethrow_exception(pace->failure);
            if (abandoned)
                throw CancellationError();
        }
        co_await inner_->withSession(std::move(body));
    }
    boost::asio::awaitable<void> withWriter(std::string path, WriterBody body) override {
        return inner_->withWriter(std::move(path), std::move(body));
    }
    boost::asio::awaitable<std::unique_ptr<imap::IdleChannel>> openIdleChannel() override {
        return inner_->openIdleChannel();
    }
    boost::asio::awaitable<void> close() override { return inner_->close(); }

private:
    struct Pace {
        Clock::Duration delay;
        std::exception_ptr failure;
    };

    std::shared_ptr<imap::MailServer> inner_;
    Clock& clock_;
    std::optional<Pace> pace_;
    bool waiting_ = false;
    int ended_ = 0;
};

} // namespace tolmo::testing
