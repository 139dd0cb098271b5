/*
 * Exercises name lookups that block on threads of their own while the caller's event loop goes on:
 * one left behind at a time bound, some that answer or fail directly, two hundred abandoned
 * together, and one that has to queue for a thread. Lookups are stalled either by a name server
 * that gives no answer or by a resolver waiting on a shared future. That keeps them in a known
 * state while the tests count threads, queries and answers.
 */
#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/NameLookup.h"
#include "TolmoPlatform/RunBlocking.h"
#include "TolmoTestSupport/SilentNameServer.h"

#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <iostream>
#include <variant>

namespace tolmo {
namespace {

namespace asio = boost::asio;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

// The name server's destructor lets the abandoned lookup return, after the caller's loop is gone.
TEST(NameLookup, aBoundLeavesAHangingLookupAtOnce) {
    testing::SilentNameServer nameServer;
    auto started = steady_clock::now();
    // The || operator cancels the losing side but resumes only after both sides have ended. The
    // call therefore returns near 200 ms only if lookUpName ends promptly on cancellation, without
    // waiting for its thread. Index 0 would hold endpoints; index 1 is the timer's empty result.
    auto outcome = runBlocking([&]() -> asio::awaitable<std::variant<ResolvedEndpoints, std::monostate>> {
        using namespace asio::experimental::awaitable_operators;
        asio::steady_timer bound(co_await asio::this_coro::executor, milliseconds(200));
        co_return co_await (lookUpName("mail.example", 465, nameServer.resolver()) ||
                            bound.async_wait(asio::use_awaitable));
    });
    EXPECT_EQ(outcome.index(), 1u);
    EXPECT_LT(steady_clock::now() - started, milliseconds(1500));
    EXPECT_EQ(nameServer.queriesSeen(), 1);
    EXPECT_EQ(nameServer.lookupsUnderWay(), 1); // still waiting for its answer while the caller went on
}

TEST(NameLookup, givesTheResolversEndpointsOrItsError) {
    auto endpoints = runBlocking([] { return lookUpName("127.0.0.1", 465); });
    ASSERT_EQ(endpoints.size(), 1u);
    EXPECT_EQ(endpoints[0], asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 465));

    // The resolver runs on a lookup thread, so its exception has to travel back to the awaiting
    // coroutine with its type intact for the catch below to match.
    NameResolver failing = [](const std::string& host, std::uint16_t) -> ResolvedEndpoints {
        throw NameLookupError(host, "Name or service not known");
    };
    try {
        runBlocking([&] { return lookUpName("mail.example", 465, failing); });
        ADD_FAILURE() << "no error";
    } catch (const NameLookupError& error) {
        EXPECT_EQ(error.userMessage(),
                  "No address of mail.example could be found: Name or service not known.");
    }
}

// Linux keeps one entry per living thread under /proc/self/task, so the count includes the calling
// thread.
std::size_t threadsOfThisProcess() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// Lets the loop run until `done` holds, at most ten seconds.
asio::awaitable<void> waitFor(std::function<bool()> done) {
    asio::steady_timer tick(co_await asio::this_coro::executor);
    for (int turn = 0; turn < 1000 && !done(); ++turn) {
        tick.expires_after(milliseconds(10));
        co_await tick.async_wait(asio::use_awaitable);
    }
}

// Coroutines of their own, spawned many at a time: what they use comes in as arguments, not captures.
asio::awaitable<void> abandonAfter(milliseconds bound, NameResolver resolver, std::size_t& abandoned,
                                   std::size_t& mostThreads) {
    using namespace asio::experimental::awaitable_operators;
    asio::steady_timer timer(co_await asio::this_coro::executor, bound);
    auto outcome = co_await (lookUpName("mail.example", 465, std::move(resolver)) ||
                             timer.async_wait(asio::use_awaitable));
    // The index is 1 when the timer won and 0 when the lookup did, so the sum counts abandoned
    // lookups alone.
    abandoned += outcome.index();
    mostThreads = std::max(mostThreads, threadsOfThisProcess());
}

asio::awaitable<void> countAnswers(NameResolver resolver, std::size_t& answered) {
    auto endpoints = co_await lookUpName("mail.example", 993, std::move(resolver));
    // The held resolver returns one endpoint per call, so there the sum equals the number of
    // answered lookups.
    answered += endpoints.size();
}

// Each abandoned lookup against a dead name server would keep a thread for as long as the resolver keeps
// retrying; the cap keeps the process from growing with them.
TEST(NameLookup, twoHundredAbandonedLookupsHoldNoMoreThanTheCappedThreads) {
    testing::SilentNameServer nameServer;
    // Taken once the name server exists, so that threads already running by then do not count
    // against the cap.
    const std::size_t before = threadsOfThisProcess();
    std::size_t abandoned = 0;
    std::size_t mostThreads = 0;
    runBlocking([&]() -> asio::awaitable<void> {
        auto executor = co_await asio::this_coro::executor;
        for (int lookup = 0; lookup < 200; ++lookup)
            asio::co_spawn(executor,
                           abandonAfter(milliseconds(300), nameServer.resolver(), abandoned, mostThreads),
                           asio::detached);
        // The spawned coroutines hold references to the two counters, so this frame waits until
        // all 200 have reported.
        co_await waitFor([&] { return abandoned == 200; });
    });
    EXPECT_EQ(abandoned, 200u);
    // Exactly the cap is under way: abandoned lookups still occupy their threads, and those left
    // in line did not start a query.
    EXPECT_EQ(nameServer.lookupsUnderWay(), static_cast<int>(lookupThreadLimit));
    EXPECT_LE(lookupThreadsRunning(), lookupThreadLimit);
    EXPECT_LE(mostThreads, before + lookupThreadLimit);
    EXPECT_LE(threadsOfThisProcess(), before + lookupThreadLimit);
    std::cout << "threads after 200 abandoned lookups: " << threadsOfThisProcess() << " (" << before
              << " before)\n";
}

// A lookup that finds every thread taken waits in line, and runs as soon as one is free.
TEST(NameLookup, aLookupWaitingForAThreadRunsOnceOneIsFree) {
    std::promise<void> open;
    std::shared_future<void> gate = open.get_future().share();
    auto blocked = std::make_shared<std::atomic<int>>(0);
    // Copies of this resolver run on several threads at once, hence the atomic counter and a
    // shared_future that all of them can wait on.
    NameResolver held = [gate, blocked](const std::string&, std::uint16_t port) -> ResolvedEndpoints {
        ++*blocked;
        gate.wait();
        return {asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port)};
    };
    std::size_t answered = 0;
    bool waitedInLine = false;
    runBlocking([&]() -> asio::awaitable<void> {
        auto executor = co_await asio::this_coro::executor;
        for (std::size_t lookup = 0; lookup < lookupThreadLimit + 1; ++lookup)
            asio::co_spawn(executor, countAnswers(held, answered), asio::detached);
        // Gives the threads 300 ms to reach the gate. If the extra lookup had got a thread too,
        // the count would be lookupThreadLimit + 1 rather than the limit.
        asio::steady_timer pause(executor, milliseconds(300));
        co_await pause.async_wait(asio::use_awaitable);
        waitedInLine = blocked->load() == static_cast<int>(lookupThreadLimit) && answered == 0;
        // Frees the held threads; the lookup in line then finds the gate already open and passes
        // straight through.
        open.set_value();
        co_await waitFor([&] { return answered == lookupThreadLimit + 1; });
    });
    EXPECT_TRUE(waitedInLine);
    EXPECT_EQ(answered, lookupThreadLimit + 1);
}

} // namespace
} // namespace tolmo
