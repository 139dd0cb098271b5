// The bookkeeping of one connection without a socket: the test plays the runner (delivering responses,
// reporting writes) and the commands, on a manual clock.

#include "TolmoIMAP/Connection/IMAPConversation.h"
#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/ManualClock.h"
#include "TolmoPlatform/RunBlocking.h"
#include "TolmoPlatform/Task.h"

#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <gtest/gtest.h>

namespace tolmo::imap {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using Opening = IMAPConversation::Opening;

// Yields to the executor fifty times, so that work already queued, and the work it queues in turn,
// runs before the test goes on. It waits for no particular event: a chain that needs more than
// fifty turns is still unfinished when this returns.
asio::awaitable<void> settle() {
    for (int turn = 0; turn < 50; ++turn)
        co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
}

TaggedResponse ok(std::string tag) {
    return {std::move(tag), Status::ok, {std::nullopt, "done"}};
}
Response exists(std::uint32_t count) {
    return ExistsResponse{count};
}

// The clock, the time-out and the conversation must stay declared in this order: members are
// initialised in declaration order, and each of the three is built from the one before it.
struct Fixture {
    ManualClock clock;
    TransportTimeout timeout{clock, TransportTimeout::bound};
    IMAPConversation conversation;
    // The numbers of the writes in the order the writer took them from the queue.
    std::vector<std::int64_t> written;

    explicit Fixture(Opening opening = Opening::afterStartTLS) : conversation(timeout, opening) {}

    // The runner's writer: reports every write as done.
    Task<void> writer(const asio::any_io_executor& executor) {
        // The task holds a pointer to the fixture, so it has to finish before the fixture goes.
        // Its loop stops when next() gives an empty value, which the tests bring about by ending
        // the conversation; they then await the task.
        return Task<void>::start(executor, [this]() -> asio::awaitable<void> {
            while (auto write = co_await conversation.writes().next()) {
                written.push_back(write->number);
                // A send() stays suspended until its number is reported here, so a test that sends
                // must have this task running.
                conversation.wrote(write->number);
            }
        });
    }

    // Whether the time-out, watched from now, expires within `within`.
    asio::awaitable<bool> expiresWithin(Clock::Duration within) {
        auto watcher = Task<void>::start(co_await asio::this_coro::executor,
                                         [this]() -> asio::awaitable<void> { co_await timeout.expiry(); });
        // Lets the watcher reach its wait before the clock moves. Without this turn the advance
        // could be over before expiry() is even called. The clock is not put back afterwards, so
        // later checks count from the moved time.
        co_await settle();
        clock.advance(within);
        // Gives the watcher a chance to wake and finish if the advance reached the deadline.
        co_await settle();
        // Read before the cancel below: a cancelled task finishes too and would look like an
        // expiry.
        bool expired = watcher.isFinished();
        watcher.cancel();
        // Awaiting the task keeps it from outliving this call. A watcher that was still waiting
        // ends with CancellationError, which is the expected outcome here; another error passes on
        // to the test.
        try {
            co_await watcher.value();
        } catch (const CancellationError&) {
        }
        co_return expired;
    }
};

// The first command keeps its turn while B, C and D queue behind it, and C is cancelled in the
// queue. B then gets A2 and D gets A3, which shows that a tag is taken when a turn is granted and
// not when it is asked for; otherwise D would have had A4.
TEST(IMAPConversation, turnsGoInTheOrderAskedAndACancelledWaiterUsesNoTag) {
    Fixture fixture;
    std::vector<std::string> order;
    runBlocking([&]() -> asio::awaitable<void> {
        auto executor = co_await asio::this_coro::executor;
        auto first = co_await fixture.conversation.beginCommand();
        EXPECT_EQ(first.tag, "A1");
        auto queue = [&](std::string name) {
            // The name is copied into the task because the parameter of the enclosing lambda is
            // gone once that lambda returns, while the task may still be waiting for its turn.
            return Task<void>::start(executor, [&, name]() -> asio::awaitable<void> {
                auto turn = co_await fixture.conversation.beginCommand();
                order.push_back(name + " " + turn.tag);
                fixture.conversation.endCommand();
            });
        };
        auto b = queue("B");
        // Settling after each start fixes the order of arrival: B is in the queue before C is
        // started, and C before D.
        co_await settle();
        auto c = queue("C");
        co_await settle();
        auto d = queue("D");
        co_await settle();
        c.cancel();
        EXPECT_THROW(co_await c.value(), CancellationError);
        // Only now does the first command give its turn back. It goes to B, and B's own
        // endCommand() passes it on to D.
        fixture.conversation.endCommand();
        co_await b.value();
        co_await d.value();
    });
    EXPECT_EQ(order, (std::vector<std::string>{"B A2", "D A3"}));
}

TEST(IMAPConversation, anAlreadyCancelledCallerTakesNoTurnEvenAFreeOne) {
    Fixture fixture;
    runBlocking([&]() -> asio::awaitable<void> {
        auto cancelled =
            Task<void>::start(co_await asio::this_coro::executor, [&]() -> asio::awaitable<void> {
                // Swallowing the cancellation lets the task run on with its cancelled state set,
                // so it calls beginCommand() as a caller that was cancelled beforehand. The turn
                // is free at that moment, so the error cannot come from a wait that was
                // interrupted.
                try {
                    co_await fixture.clock.sleep(1h); // until the task is cancelled
                } catch (const CancellationError&) {
                }
                co_await fixture.conversation.beginCommand();
            });
        co_await settle();
        cancelled.cancel();
        EXPECT_THROW(co_await cancelled.value(), CancellationError);
        auto turn = co_await fixture.conversation.beginCommand(); // free: does not wait
        EXPECT_EQ(turn.tag, "A1");
    });
}

// A tagged BAD with a foreign tag stands in for the greeting, to show that neither the kind nor
// the status of the first response is looked at here; judging it is left to the caller.
TEST(IMAPConversation, theFirstResponseIsTheGreetingWhateverItIs) {
    Fixture fixture(Opening::expectsGreeting);
    runBlocking([&]() -> asio::awaitable<void> {
        auto waiting = Task<Response>::start(co_await asio::this_coro::executor,
                                             [&]() { return fixture.conversation.greeting(); });
        // Makes sure the first greeting() is already waiting when the response arrives. The second
        // call further down covers the other order, with the response already there.
        co_await settle();
        fixture.conversation.deliver(Response(TaggedResponse{"X9", Status::bad, {}}));
        fixture.conversation.deliver(exists(3)); // no command runs: dropped
        EXPECT_EQ(co_await waiting.value(), Response(TaggedResponse{"X9", Status::bad, {}}));
        // The greeting is kept and can be asked for again. The EXISTS delivered after it has not
        // replaced it.
        EXPECT_EQ(co_await fixture.conversation.greeting(), Response(TaggedResponse{"X9", Status::bad, {}}));
    });
}

// Of the four responses delivered, only the two between the start of the turn and its completion
// reach the stream: EXISTS 2 and the tagged answer. EXISTS 1 comes too early and EXISTS 3 too
// late.
TEST(IMAPConversation, aCommandStreamsItsResponsesUntilAnyTaggedAnswerAndDropsWhatFollows) {
    Fixture fixture;
    std::vector<Response> seen;
    runBlocking([&]() -> asio::awaitable<void> {
        fixture.conversation.deliver(exists(1)); // before any command: dropped
        auto turn = co_await fixture.conversation.beginCommand();
        fixture.conversation.deliver(exists(2));
        fixture.conversation.deliver(Response(ok("A7"))); // another tag completes the command all the same
        fixture.conversation.deliver(exists(3));
        // The loop ends by itself because the tagged answer closes the stream. That answer is also
        // the last element of the stream, so a reader sees it here as well as through
        // completion().
        while (auto response = co_await turn.responses.next())
            seen.push_back(*response);
        EXPECT_EQ((co_await fixture.conversation.completion()).tag, "A7");
        fixture.conversation.endCommand();
        // With the turn given back there is no command left to complete, so the call fails instead
        // of handing out A7 a second time.
        EXPECT_THROW(co_await fixture.conversation.completion(), IMAPConnectionFailure);
    });
    EXPECT_EQ(seen, (std::vector<Response>{exists(2), Response(ok("A7"))}));
}

TEST(IMAPConversation, aSendReturnsOnceTheWriterReportedIt) {
    Fixture fixture;
    runBlocking([&]() -> asio::awaitable<void> {
        auto writer = fixture.writer(co_await asio::this_coro::executor);
        auto turn = co_await fixture.conversation.beginCommand();
        // Turns and writes draw on one sequence of numbers, so the two sends get 2 and 3. Each
        // returns only after the writer task has called wrote() with its number, which is why both
        // are in the list right after the second send.
        co_await fixture.conversation.send(TaggedCommand{turn.tag, NoopCommand{}});
        co_await fixture.conversation.send(TaggedCommand{turn.tag, NoopCommand{}});
        EXPECT_EQ(fixture.written, (std::vector<std::int64_t>{2, 3})); // 1 was the turn's number
        // Without this the writer would wait for another write for ever, and awaiting it would
        // hang the test.
        fixture.conversation.end(IMAPConnectionFailure::closed());
        co_await writer.value(); // the write queue ends with the conversation
    });
}

// The bound is 120 seconds. The first command is sent at 300 s and would expire at 420 s, but the
// untagged answer at 400 s moves the deadline to 520 s. Watching until 519 s therefore sees no
// expiry, although 219 seconds have gone by since the send.
TEST(IMAPConversation, theTimeOutRunsOnlyWhileAnAnswerIsOwed) {
    Fixture fixture;
    runBlocking([&]() -> asio::awaitable<void> {
        auto writer = fixture.writer(co_await asio::this_coro::executor);
        EXPECT_FALSE(co_await fixture.expiresWithin(300s)) << "nothing owed before a command";
        auto turn = co_await fixture.conversation.beginCommand();
        co_await fixture.conversation.send(TaggedCommand{turn.tag, NoopCommand{}});
        fixture.clock.advance(100s);
        fixture.conversation.deliver(exists(1)); // an untagged answer moves the deadline
        EXPECT_FALSE(co_await fixture.expiresWithin(119s));
        // The clock now stands exactly 120 seconds past the untagged answer, with no watcher
        // running. The tagged answer that follows still settles what was owed, as the 300 quiet
        // seconds after it show.
        fixture.clock.advance(1s);
        co_await settle();
        fixture.conversation.deliver(Response(ok(turn.tag)));
        fixture.conversation.endCommand();
        EXPECT_FALSE(co_await fixture.expiresWithin(300s)) << "nothing owed after the answer";

        auto owed = co_await fixture.conversation.beginCommand();
        co_await fixture.conversation.send(TaggedCommand{owed.tag, NoopCommand{}});
        EXPECT_TRUE(co_await fixture.expiresWithin(120s));
        fixture.conversation.end(IMAPConnectionFailure::timedOut());
        co_await writer.value();
    });
}

// Between the server's acceptance of IDLE and the client's leaving it, silence is normal, so an
// hour passes without an expiry. An EXISTS that arrives meanwhile must not arm the bound either.
TEST(IMAPConversation, noBoundRunsWhileIdleStandsAndLeavingArmsItAgain) {
    Fixture fixture;
    runBlocking([&]() -> asio::awaitable<void> {
        auto writer = fixture.writer(co_await asio::this_coro::executor);
        auto turn = co_await fixture.conversation.beginCommand();
        co_await fixture.conversation.send(TaggedCommand{turn.tag, IdleCommand{}});
        fixture.conversation.deliver(IdleStarted{});
        co_await fixture.conversation.idleConfirmation();
        fixture.conversation.deliver(exists(4));
        EXPECT_FALSE(co_await fixture.expiresWithin(3600s));
        // Leaving is marked before DONE is sent. From then on the answer to the IDLE command is
        // owed again, and the 120 seconds apply once more.
        fixture.conversation.markIdleLeft();
        co_await fixture.conversation.send(IdleDone{});
        EXPECT_TRUE(co_await fixture.expiresWithin(120s));
        fixture.conversation.end(IMAPConnectionFailure::timedOut());
        co_await writer.value();
    });
}

// Runs both orders: with true the confirmation is already being awaited when the refusal arrives,
// with false the refusal is delivered without giving the waiting task a turn first. Either way the
// wait has to end with an error.
TEST(IMAPConversation, anIdleAnsweredWithoutAcceptanceIsRefusedInsteadOfAwaitedForEver) {
    for (bool waitingBeforeTheAnswer : {true, false}) {
        Fixture fixture;
        runBlocking([&]() -> asio::awaitable<void> {
            auto turn = co_await fixture.conversation.beginCommand();
            auto confirming = Task<void>::start(co_await asio::this_coro::executor,
                                                [&]() { return fixture.conversation.idleConfirmation(); });
            if (waitingBeforeTheAnswer)
                co_await settle();
            fixture.conversation.deliver(
                Response(TaggedResponse{turn.tag, Status::no, {std::nullopt, "no"}}));
            try {
                co_await confirming.value();
                ADD_FAILURE() << "confirmed";
            } catch (const IMAPSessionError& error) {
                // The text is the status followed by the server's words: NO and "no" give "NO no".
                EXPECT_EQ(error, IMAPSessionError::commandFailed("NO no"));
            }
        });
    }
}

// A time-out is followed by a close, and only the time-out counts. It must reach the open response
// stream, the command queued for a turn, a later send, a later command and failure() alike.
TEST(IMAPConversation, theFirstEndingIsTheFailureOfEverythingAfterIt) {
    Fixture fixture;
    std::vector<Response> seen;
    runBlocking([&]() -> asio::awaitable<void> {
        auto executor = co_await asio::this_coro::executor;
        auto turn = co_await fixture.conversation.beginCommand();
        auto queued = Task<void>::start(
            executor, [&]() -> asio::awaitable<void> { co_await fixture.conversation.beginCommand(); });
        co_await settle();
        // Delivered before the end, so the stream still hands it out first and throws only on the
        // read after it.
        fixture.conversation.deliver(exists(5));
        fixture.conversation.end(IMAPConnectionFailure::timedOut());
        fixture.conversation.end(IMAPConnectionFailure::closed());
        auto expectTimedOut = [](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const IMAPConnectionFailure& failure) {
                EXPECT_EQ(failure, IMAPConnectionFailure::timedOut());
            }
        };
        try {
            while (auto response = co_await turn.responses.next())
                seen.push_back(*response);
            ADD_FAILURE() << "the stream ended without the failure";
        } catch (...) {
            expectTimedOut(std::current_exception());
        }
        try {
            co_await queued.value();
        } catch (...) {
            expectTimedOut(std::current_exception());
        }
        try {
            co_await fixture.conversation.send(IdleDone{});
        } catch (...) {
            expectTimedOut(std::current_exception());
        }
        try {
            co_await fixture.conversation.beginCommand();
        } catch (...) {
            expectTimedOut(std::current_exception());
        }
        EXPECT_EQ(fixture.conversation.failure(), IMAPConnectionFailure::timedOut());
    });
    EXPECT_EQ(seen, std::vector<Response>{exists(5)});
}

} // namespace
} // namespace tolmo::imap
