#include "TolmoCommon/SettingsKey.h"
#include "TolmoFoundationTests/Loop.h"
#include "TolmoMail/Engine/MailSyncSchedule.h"
#include "TolmoPlatform/ManualClock.h"
#include "TolmoPlatform/SystemLog.h"
#include "TolmoPlatform/Task.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <gtest/gtest.h>

using namespace tolmo;
using namespace std::chrono_literals;

namespace {

using Seconds = std::chrono::seconds;
using tolmo::testing::TemporaryDirectory;

struct ScheduleTest : ::testing::Test {
    tolmo::testing::Loop loop;
    ManualClock clock;
    TemporaryDirectory directory;
    SettingsStore settings = SettingsStore::open(directory.path() / "defaults.json");
    std::shared_ptr<WakeSignal> wake = std::make_shared<WakeSignal>();
    SystemLogCapture systemLog;
    const Clock::TimePoint start = clock.now();

    std::vector<Seconds> syncStarts; // since the start
    Clock::Duration syncTakes = 5s;
    // Runs after the start has been noted and before the clock moves, so a hook can tell from the
    // size of syncStarts which sync it is in.
    std::function<void()> duringSync = [] {};
    std::optional<Task<void>> running;

    void interval(std::int64_t minutes) { settings.set(minutes, SettingsKey::mailSyncInterval); }
    Seconds elapsed() const { return std::chrono::duration_cast<Seconds>(clock.now() - start); }

    void startSchedule() {
        MailSyncSchedule schedule(settings, clock, wake, [this]() -> boost::asio::awaitable<void> {
            syncStarts.push_back(elapsed());
            duringSync();
            clock.advance(syncTakes);
            co_return;
        });
        // The lambda holds its own copy of the schedule: the local one ends with this function,
        // while run() goes on across many naps.
        running = Task<void>::start(loop.executor(), [schedule]() { return schedule.run(); });
        loop.settle();
    }
    // Second by second, so every nap starts from the time its predecessor ended.
    void advance(Seconds duration) {
        for (Seconds step{}; step < duration; ++step) {
            clock.advance(1s);
            loop.settle();
        }
    }
    std::vector<std::string> notices() const {
        std::vector<std::string> texts;
        for (const auto& message : systemLog.messages())
            if (message.category == "MailSyncSchedule")
                texts.push_back(message.text);
        return texts;
    }
    // The running coroutine reaches this fixture through `this`, so it is cancelled and given the
    // chance to end before the members go away.
    void TearDown() override {
        if (running)
            running->cancel();
        loop.settle();
    }
};

} // namespace

TEST_F(ScheduleTest, SyncsEveryIntervalCountingTheSyncsOwnTime) {
    interval(10);
    startSchedule();
    EXPECT_EQ(clock.sleeperCount(), 1u);
    advance(599s);
    EXPECT_TRUE(syncStarts.empty()) << "no sync at the start, the first one interval later";
    advance(1s);
    ASSERT_EQ(syncStarts, std::vector<Seconds>{600s});
    // The 5 seconds of the sync count: nine naps of 60 s and one of 55 s bring the next one.
    advance(1200s);
    // The sync at 600 s ends at 605 s, so 595 s of steps lead to 1200 s. That one ends at 1205 s,
    // and another 595 s lead to 1800 s. The last 10 s of the 1200 bring nothing more.
    EXPECT_EQ(syncStarts, (std::vector<Seconds>{600s, 1200s, 1800s}));
    EXPECT_EQ(notices(), std::vector<std::string>(3, "scheduled sync, every 10 minutes"));
}

TEST_F(ScheduleTest, ASyncLongerThanTheIntervalLeavesOnlyTheRemainderCounted) {
    struct Case {
        Clock::Duration takes;
        Seconds next; // after the first sync ended
    };
    // Whole intervals that passed during the sync are dropped, not made up for. 25 minutes leave 5
    // of 10 counted, so 300 s remain; 20 minutes leave nothing, so a full 600 s remain.
    for (const auto& [takes, next] : {Case{25min, 300s}, Case{20min, 600s}}) {
        SCOPED_TRACE(std::chrono::duration_cast<Seconds>(takes).count());
        syncStarts.clear();
        interval(10);
        syncTakes = takes;
        startSchedule();
        advance(600s);
        ASSERT_EQ(syncStarts.size(), 1u);
        // Shortened only after the first sync has run, so that the long duration applies to that
        // one alone.
        syncTakes = 1s;
        const Seconds ended = elapsed();
        advance(next - 1s);
        EXPECT_EQ(syncStarts.size(), 1u);
        advance(1s);
        EXPECT_EQ(syncStarts, (std::vector<Seconds>{syncStarts.front(), ended + next}));
        // The schedule must be gone before the next round starts its own, or both would write to
        // the same list.
        running->cancel();
        loop.settle();
    }
}

TEST_F(ScheduleTest, AWakeCutsTheNapAndRestartsTheCount) {
    interval(10);
    startSchedule();
    advance(130s);
    wake->signal();
    loop.settle();
    ASSERT_EQ(syncStarts, std::vector<Seconds>{130s});
    EXPECT_EQ(notices(), std::vector<std::string>{"sync on wake"});
    // Counted from the wake sync's 5 seconds, whatever was counted before it.
    advance(594s);
    // The 130 s before the wake are forgotten: the wake sync runs from 130 to 135 s, and 595 s
    // later, at 730 s, a full interval has passed since it began.
    EXPECT_EQ(syncStarts.size(), 1u);
    advance(1s);
    EXPECT_EQ(syncStarts, (std::vector<Seconds>{130s, 730s}));
}

TEST_F(ScheduleTest, AWakeAtADueSyncGivesOneWakeSyncOnly) {
    interval(1);
    startSchedule();
    advance(59s);
    // Not settled before the clock moves, so the schedule finds the wake and the end of its nap
    // together. The sync counts as one on wake.
    wake->signal();
    clock.advance(1s); // the nap ends as the wake arrives
    loop.settle();
    EXPECT_EQ(syncStarts, std::vector<Seconds>{60s});
    EXPECT_EQ(notices(), std::vector<std::string>{"sync on wake"});
    // The nap is not added: the next one comes a whole interval after the wake sync began.
    advance(59s);
    // The wake sync ends at 65 s with 5 s counted, so 55 s remain. Had the nap's 60 s been added,
    // the count would be past the interval and a second sync would follow at once.
    EXPECT_EQ(syncStarts, (std::vector<Seconds>{60s, 120s}));
}

TEST_F(ScheduleTest, WakesDuringASyncBringExactlyOneMoreSync) {
    interval(10);
    duringSync = [this] {
        if (syncStarts.size() == 1)
            for (int i = 0; i < 3; ++i)
                wake->signal();
    };
    startSchedule();
    wake->signal();
    loop.settle();
    // The first wake starts a sync at 0 s. The three signals during it merge into one, which
    // starts the second as soon as the first ends at 5 s.
    EXPECT_EQ(syncStarts, (std::vector<Seconds>{0s, 5s}));
    advance(300s);
    EXPECT_EQ(syncStarts.size(), 2u);
}

TEST_F(ScheduleTest, ManualSyncingStillSyncsOnWakeAndKeepsCounting) {
    // An interval of 0 turns scheduled syncs off, but the naps and the counting go on.
    interval(0);
    startSchedule();
    advance(3600s);
    EXPECT_TRUE(syncStarts.empty());
    wake->signal();
    loop.settle();
    EXPECT_EQ(syncStarts, std::vector<Seconds>{3600s});
    // An hour without a wake counts past any interval: the nap running when the setting changes brings it.
    advance(3600s);
    advance(30s);
    interval(10);
    advance(29s);
    EXPECT_EQ(syncStarts.size(), 1u);
    // The changed setting is not noticed in the middle of a nap. 30 s had passed before the
    // change, and the 30 s after it complete the 60.
    advance(1s);
    EXPECT_EQ(syncStarts.size(), 2u);
    EXPECT_EQ(notices().back(), "scheduled sync, every 10 minutes");
}

TEST_F(ScheduleTest, LoweringTheIntervalSyncsAtTheEndOfTheCurrentNap) {
    interval(30);
    startSchedule();
    advance(480s + 20s); // 8 minutes counted, 20 s into the next nap
    interval(5);
    advance(39s);
    EXPECT_TRUE(syncStarts.empty());
    advance(1s);
    // The 480 s counted already exceed the new 300 s, yet the sync waits for the nap that runs
    // from 480 to 540 s.
    EXPECT_EQ(syncStarts, std::vector<Seconds>{540s});
    EXPECT_EQ(notices(), std::vector<std::string>{"scheduled sync, every 5 minutes"});
}

TEST_F(ScheduleTest, CancellingDuringANapEndsTheLoopAtOnce) {
    interval(1);
    startSchedule();
    advance(30s);
    running->cancel();
    loop.settle();
    EXPECT_TRUE(running->isFinished());
    // A nap waits on the clock and on the wake signal at once, so cancelling has to take it off
    // both. The clock is not moved here, which shows that the end does not wait for the nap.
    EXPECT_EQ(clock.sleeperCount(), 0u);
    EXPECT_EQ(wake->waiterCount(), 0u);
    EXPECT_TRUE(syncStarts.empty());
}

TEST(WakeSignalTest, PendingReturnsAtOnceWhenAWakeIsAlreadyPending) {
    tolmo::testing::Loop loop;
    WakeSignal wake;
    wake.signal();
    wake.signal();
    bool returned = false;
    loop.spawn([&]() -> boost::asio::awaitable<void> {
        // The signals came before anyone waited. They must not be lost, or this wait would not
        // return.
        co_await wake.pending();
        returned = true;
    });
    loop.settle();
    EXPECT_TRUE(returned);
    EXPECT_EQ(wake.waiterCount(), 0u);
    EXPECT_TRUE(wake.takePending()) << "pending() leaves the flag; two signals are one wake";
    EXPECT_FALSE(wake.takePending());
}

TEST(WakeSignalTest, ACancelledWaiterLeavesAndOthersStay) {
    tolmo::testing::Loop loop;
    WakeSignal wake;
    int returned = 0;
    auto waiting = [&]() -> boost::asio::awaitable<void> {
        co_await wake.pending();
        ++returned;
    };
    auto first = Task<void>::start(loop.executor(), waiting);
    auto second = Task<void>::start(loop.executor(), waiting);
    loop.settle();
    ASSERT_EQ(wake.waiterCount(), 2u);
    first.cancel();
    loop.settle();
    // A cancelled pending() returns normally instead of throwing, so the line after it still runs.
    // Code that waits on it has to check for cancellation itself.
    EXPECT_EQ(returned, 1);
    EXPECT_EQ(wake.waiterCount(), 1u);
    wake.signal();
    loop.settle();
    EXPECT_EQ(returned, 2);
    EXPECT_TRUE(second.isFinished());
    EXPECT_TRUE(wake.takePending()) << "a signal stays pending until taken";
}
