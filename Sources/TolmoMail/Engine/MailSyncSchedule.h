#pragma once

// When every account syncs without being asked: each "mail.sync.interval" minutes, and at once after a
// wake. The loop naps at most a minute at a time, so a change of the setting counts within one nap.

#include "TolmoCommon/SettingsStore.h"
#include "TolmoMail/Engine/WakeSignal.h"
#include "TolmoPlatform/Clock.h"

#include <boost/asio/awaitable.hpp>
#include <functional>
#include <memory>
#include <optional>

namespace tolmo {

class MailSyncSchedule {
public:
    using SyncAll = std::function<boost::asio::awaitable<void>()>;

    static constexpr Clock::Duration longestNap = std::chrono::seconds(60);

    MailSyncSchedule(SettingsStore settings, Clock& clock, std::shared_ptr<WakeSignal> wake, SyncAll sync)
        : settings_(std::move(settings)), clock_(&clock), wake_(std::move(wake)), sync_(std::move(sync)) {}

    // Until the task is cancelled; never fails.
    boost::asio::awaitable<void> run() const;

    // What is left of `duration` after taking out whole intervals.
    static Clock::Duration modulo(Clock::Duration duration, Clock::Duration interval);

private:
    boost::asio::awaitable<void> loop() const;
    // None when syncing only on request.
    std::optional<Clock::Duration> interval() const;
    // True when the nap ended or a wake came, false when the task was cancelled.
    boost::asio::awaitable<bool> sleep(Clock::Duration nap) const;
    // How long the sync took on the clock.
    boost::asio::awaitable<Clock::Duration> measuredSync() const;

    SettingsStore settings_;
    Clock* clock_;
    std::shared_ptr<WakeSignal> wake_;
    SyncAll sync_;
};

} // namespace tolmo
