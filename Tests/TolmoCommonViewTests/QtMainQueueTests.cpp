/*
 * Runs Asio handlers and coroutines on Qt's event loop through the executor of a QtMainQueue. The
 * test bodies are on the GUI thread, so posted work stays queued until they let the loop run,
 * mostly with qWaitFor. Posting always queues, dispatching runs at once on the GUI thread, and a
 * queue that goes away destroys what it has not run.
 */
#include "TolmoCommon/Views/QtMainQueue.h"
#include "TolmoPlatform/SystemClock.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_future.hpp>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace tolmo {
namespace {

namespace asio = boost::asio;

TEST(QtMainQueue, RunsHandlersFromOtherThreadsOnTheGUIThreadInOrder) {
    QtMainQueue queue;
    // Needs no lock: the other thread only posts, and the handlers that fill the vector run on the
    // GUI thread.
    std::vector<int> ran;
    std::atomic<bool> allOnMain = true;
    std::thread poster([&] {
        EXPECT_FALSE(queue.isCurrent());
        for (int i = 0; i < 100; ++i)
            asio::post(queue.executor(), [&, i] {
                allOnMain = allOnMain && queue.isCurrent() && QThread::currentThread() == qApp->thread();
                ran.push_back(i);
            });
    });
    // After the join all 100 handlers are queued, and the loop has not run since, so the check for
    // an empty vector is no race.
    poster.join();
    EXPECT_TRUE(ran.empty()) << "nothing runs before the event loop does";
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() == 100; }, 5000));
    EXPECT_TRUE(allOnMain);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(ran[std::size_t(i)], i);
}

TEST(QtMainQueue, PostingFromTheGUIThreadQueuesRatherThanRunsInline) {
    QtMainQueue queue;
    bool ran = false;
    asio::post(queue.executor(), [&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, 5000));
}

// As on an io_context: a dispatch from the GUI thread runs at once, one from elsewhere waits for the loop.
// Asio counts on it: a coroutine's cancellation is dispatched, and queued it could run after the coroutine
// ended and freed its cancellation slot (the application's quit did so under ASan).
TEST(QtMainQueue, DispatchingRunsInlineOnlyOnTheGUIThread) {
    QtMainQueue queue;
    bool ranInline = false;
    asio::dispatch(queue.executor(), [&] { ranInline = true; });
    EXPECT_TRUE(ranInline);

    std::atomic<bool> ranOnMain = false;
    std::thread([&] { asio::dispatch(queue.executor(), [&] { ranOnMain = queue.isCurrent(); }); }).join();
    // The thread has ended, so its dispatch has returned without running the handler.
    EXPECT_FALSE(ranOnMain);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ranOnMain.load(); }, 5000));
}

TEST(QtMainQueue, AnOperationRunOnItResumesItsCallerOnTheCallersExecutor) {
    QtMainQueue queue;
    asio::thread_pool pool(1);
    auto caller = [&]() -> asio::awaitable<std::pair<int, bool>> {
        // Both coroutines reach their captures through their lambda objects, so those have to live
        // until the coroutines end.
        auto operation = [&]() -> asio::awaitable<int> {
            EXPECT_TRUE(queue.isCurrent());
            co_return 42;
        };
        // The operation runs on the GUI thread, and the await then brings the caller back to its
        // pool thread, where isCurrent() is false.
        int answer = co_await queue.run(std::move(operation));
        co_return std::pair{answer, queue.isCurrent()};
    };
    auto result = asio::co_spawn(pool, caller(), asio::use_future);
    // Calling get() at once would block the GUI thread, which the operation needs to run. The
    // future is polled with a zero wait while the loop goes on.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 5000));
    auto [answer, resumedOnMain] = result.get();
    EXPECT_EQ(answer, 42);
    EXPECT_FALSE(resumedOnMain);
}

TEST(QtMainQueue, ASleepOnTheMainQueueEndsAndResumesOnTheGUIThread) {
    QtMainQueue queue;
    SystemClock clock;
    bool resumedOnMain = false;
    bool done = false;
    auto sleeper = [&]() -> asio::awaitable<void> {
        co_await clock.sleep(std::chrono::milliseconds(20));
        resumedOnMain = queue.isCurrent();
        done = true;
    };
    // Only the event loop can resume the sleeper, so done turns true during the wait below.
    asio::co_spawn(queue.executor(), sleeper(), asio::detached);
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 5000)) << "the timer's wait was never run";
    EXPECT_TRUE(resumedOnMain);
}

TEST(QtMainQueue, HandlersStillQueuedWhenItGoesAreDestroyedUnrun) {
    auto witness = std::make_shared<int>(0);
    bool ran = false;
    {
        QtMainQueue queue;
        asio::post(queue.executor(), [&ran, witness] { ran = true; });
        // One owner is the test, the other the copy inside the queued handler.
        EXPECT_EQ(witness.use_count(), 2);
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    // Back to one owner: the handler was destroyed with its capture, not leaked.
    EXPECT_EQ(witness.use_count(), 1);
}

} // namespace
} // namespace tolmo
