/*
 * Naps in short steps and adds them up until the interval is reached, then syncs all accounts.
 * Each nap races the clock against the wake signal, and a wake leads to a sync at once and a new
 * count. The interval is read afresh around every nap, so the count is the only state carried from
 * round to round. Cancellation ends the loop, whether it arrives in a nap or in a sync.
 */
#include "TolmoMail/Engine/MailSyncSchedule.h"

#include "TolmoCommon/Log.h"
#include "TolmoCommon/SettingsKey.h"
#include "TolmoPlatform/Cancellation.h"

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace tolmo {

namespace asio = boost::asio;
using namespace std::chrono_literals;

namespace {

const Log log{"MailSyncSchedule"};

// Ninety-nine years: a longer interval would not fit the clock's durations, and means the same in use.
constexpr std::int64_t longestInterval = 99 * 366 * 24 * 60;

} // namespace

// A sync that took 25 minutes at an interval of 10 leaves 5, so the next is due in 5 minutes and
// the missed ones are not made up. The remainder takes the sign of the duration, so -3 at 10 gives
// -3 and is lifted to 7. An interval of zero or less returns the duration and avoids a division by
// zero.
Clock::Duration MailSyncSchedule::modulo(Clock::Duration duration, Clock::Duration interval) {
    if (interval <= Clock::Duration::zero())
        return duration;
    auto left = duration % interval;
    return left < Clock::Duration::zero() ? left + interval : left;
}

std::optional<Clock::Duration> MailSyncSchedule::interval() const {
    const std::int64_t minutes = settings_.value(SettingsKey::mailSyncInterval);
    if (minutes < 1)
        return std::nullopt;
    return std::chrono::minutes(std::min(minutes, longestInterval));
}

asio::awaitable<void> MailSyncSchedule::run() const {
    try {
        co_await loop();
    } catch (const CancellationError&) {
        // a sync cut short on the way out
    }
}

asio::awaitable<void> MailSyncSchedule::loop() const {
    Clock::Duration counted{};
    for (;;) {
        const auto every = interval();
        // At 5 minutes with 4:30 counted, the nap is 30 seconds. If the interval was cut below the
        // count, the difference is negative and the nap becomes zero, so the sync comes at once.
        const Clock::Duration nap =
            every ? std::clamp(*every - counted, Clock::Duration::zero(), longestNap) : longestNap;
        const bool goesOn = co_await sleep(nap);
        const bool cancelled = co_await isCancelled();
        if (!goesOn || cancelled)
            co_return;
        // The result of the nap does not tell which side ended it, so the signal itself is asked.
        if (wake_->takePending()) {
            // The nap the wake cut short is not counted.
            log.notice({"sync on wake"});
            const auto took = co_await measuredSync();
            const auto after = interval();
            counted = after ? modulo(took, *after) : Clock::Duration::zero();
            continue;
        }
        counted += nap;
        const auto due = interval();
        if (!due || counted < *due)
            continue;
        const auto minutes = std::chrono::duration_cast<std::chrono::seconds>(*due).count() / 60;
        log.notice({"scheduled sync, every ", logPublic(minutes), " minutes"});
        const auto took = co_await measuredSync();
        counted = modulo(took, *due);
    }
}

asio::awaitable<bool> MailSyncSchedule::sleep(Clock::Duration nap) const {
    auto executor = co_await asio::this_coro::executor;
    auto napping = [this, nap]() -> asio::awaitable<bool> {
        try {
            co_await clock_->sleep(nap);
            co_return true;
        } catch (const CancellationError&) {
            co_return false;
        }
    };
    auto waking = [this]() -> asio::awaitable<bool> {
        co_await wake_->pending();
        co_return true;
    };
    // The group cancels the other child once one has ended and completes when both have.
    auto group = asio::experimental::make_parallel_group(asio::co_spawn(executor, napping(), asio::deferred),
                                                         asio::co_spawn(executor, waking(), asio::deferred));
    auto both = std::move(group).async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
    auto [order, napError, napped, wakeError, woken] = co_await std::move(both);
    // The first entry is the index of the child that ended first, 0 for the nap and 1 for the
    // wake. The other was cancelled by the group, so its result says nothing.
    if (order[0] == 0)
        co_return !napError && napped;
    co_return !wakeError && woken;
}

asio::awaitable<Clock::Duration> MailSyncSchedule::measuredSync() const {
    const auto start = clock_->now();
    co_await sync_();
    co_return clock_->now() - start;
}

} // namespace tolmo
