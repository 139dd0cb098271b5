#pragma once

#include "EngineFixture.h"
#include "TolmoMail/Engine/MailSyncEngine.h"
#include "TolmoPlatform/HandOver.h"
#include "TolmoPlatform/ManualClock.h"

#include <functional>
#include <future>

namespace tolmo::testing {

// The engine fixture with the sync engine over its server and a manual clock for the pauses. The store
// answers from its own threads, so the loop is run in real time until the awaited state shows.
struct TimedEngineFixture : EngineFixture {
    ManualClock clock;
    std::shared_ptr<MailSyncEngine> engine = std::make_shared<MailSyncEngine>(
        context.get_executor(), store, [this](const AccountRecord&) { return server; }, depth,
        [this] { return now; });

    // Whatever is still under way (a task's last steps, the store handing its answers over) ends before
    // the loop goes: a handler destroyed with the loop could hold the last reference to an actor.
    // The loop runs until it runs dry (every test ends its long-lived tasks first), or for 2 s at most.
    ~TimedEngineFixture() override {
        context.restart();
        context.run_for(2s);
        detail::waitForHandOvers();
        context.restart();
        context.poll();
    }

    void runUntil(const std::function<bool()>& done) {
        const auto giveUp = std::chrono::steady_clock::now() + 10s;
        context.restart();
        while (!done()) {
            ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the awaited state never came";
            context.run_one_for(5ms);
            if (context.stopped())
                context.restart();
        }
        context.poll();
    }
    // Runs `operation` to its end beside the loops that sleep on the clock (which keep the loop from
    // running dry, so EngineFixture::run would never return).
    template <typename T> T run(boost::asio::awaitable<T> operation) {
        auto result = boost::asio::co_spawn(context, std::move(operation), boost::asio::use_future);
        runUntil([&] { return result.wait_for(0s) == std::future_status::ready; });
        return result.get();
    }
    // Moves the clock on and runs until `sleepers` wait on it again.
    void advance(Clock::Duration duration, std::size_t sleepers = 1) {
        clock.advance(duration);
        runUntil([&] { return clock.sleeperCount() >= sleepers; });
    }

    // The `index`-th message of March 2026, sent and arrived `index` hours into the month: a higher index
    // is newer.
    std::int64_t addDatedMessage(const std::string& path, int index) {
        const int day = 1 + index / 24, hour = index % 24;
        InMemoryMailServer::Message message;
        const std::string subject = "Message " + std::to_string(index);
        message.bytes = rawMessage(subject, "<m" + std::to_string(index) + "@x.org>",
                                   std::to_string(day) + " Mar 2026 " + (hour < 10 ? "0" : "") +
                                       std::to_string(hour) + ":00:00 +0000",
                                   "Body of " + subject + "\r\n");
        message.internalDate = utc(std::chrono::year(2026) / 3 / day, std::chrono::hours(hour));
        return server->addMessage(path, std::move(message));
    }
    std::vector<std::int64_t> bodiesAsked() const {
        std::vector<std::int64_t> uids;
        for (const auto& asked : uidsAsked(Operation::fetchBody))
            uids.insert(uids.end(), asked.begin(), asked.end());
        return uids;
    }
};

} // namespace tolmo::testing
