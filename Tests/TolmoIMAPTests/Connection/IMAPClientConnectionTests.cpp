// One live connection against a scripted server: what goes on the wire for each operation, what the
// caller gets back, and how the connection ends.

#include "ConnectionTesting.h"
#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/ManualClock.h"
#include "TolmoPlatform/SystemClock.h"
#include "TolmoPlatform/Task.h"

#include <boost/asio/this_coro.hpp>
#include <gtest/gtest.h>

namespace tolmo::imap::test {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using Opening = IMAPConversation::Opening;
using Lines = std::vector<std::string>;

std::shared_ptr<Clock> systemClock() {
    return std::make_shared<SystemClock>();
}

// The connection starts as after STARTTLS, so it expects no greeting and the first script line is
// already a command. Tags count up from A1 on each connection.
TEST(IMAPClientConnection, aCommandsHandlerSeesEveryResponseAndTheTaggedOneIsReturned) {
    std::vector<Response> seen;
    std::optional<TaggedResponse> noop, refused;
    auto run = playConnection(
        {"C: A1 NOOP", "S: * 3 EXISTS", "S: A1 OK done", "C: A2 NOOP", "S: A2 NO [ALERT] not now"},
        systemClock(), Opening::afterStartTLS,
        [&](IMAPClientConnection& connection) -> asio::awaitable<void> {
            noop = co_await connection.run(NoopCommand{}, [&](const Response& r) { seen.push_back(r); });
            // An empty handler is accepted when the caller wants only the tagged answer.
            refused = co_await connection.run(NoopCommand{}, {});
        });
    ASSERT_EQ(run.error, nullptr);
    // The tagged response reaches the handler too, after the untagged ones, so the last element
    // equals the returned value.
    EXPECT_EQ(seen, (std::vector<Response>{ExistsResponse{3}, *noop}));
    EXPECT_EQ(noop->text.text, "done");
    EXPECT_EQ(refused->status, Status::no); // a refusal is an answer, not an error
}

// The handler works on plain bytes and the connection does the base64 both ways. One zero byte
// goes out as AA==, and an empty answer as an empty line rather than nothing. The untagged OK
// between the challenges does not reach the handler, which is called twice.
TEST(IMAPClientConnection, eachChallengeGetsItsAnswerOnALineOfItsOwn) {
    std::vector<std::string> challenges;
    auto run = playConnection({"C: A1 AUTHENTICATE PLAIN", "S: + Zmlyc3Q=", "C: AA==", "S: * OK ignored",
                               "S: + c2Vjb25k", "C: ", "S: A1 OK signed in"},
                              systemClock(), Opening::afterStartTLS,
                              [&](IMAPClientConnection& connection) -> asio::awaitable<void> {
                                  // With no initial response, the command line carries only the
                                  // mechanism name, and the first answer waits for the first
                                  // challenge.
                                  auto tagged = co_await connection.authenticate(
                                      "PLAIN", std::nullopt, [&](const Bytes& challenge) {
                                          challenges.push_back(textOf(challenge));
                                          return challenges.size() == 1 ? Bytes{0} : Bytes{};
                                      });
                                  EXPECT_EQ(tagged.status, Status::ok);
                              });
    ASSERT_EQ(run.error, nullptr);
    EXPECT_EQ(challenges, (Lines{"first", "second"}));
}

// The message is announced by its size, {5} for the five bytes of "hello", and its bytes may
// follow only after the server's "+" line.
TEST(IMAPClientConnection, anAppendSendsTheMessageOnlyAfterTheGoAhead) {
    auto run = playConnection(
        {"C: A1 APPEND Drafts (\\Seen) {5}", "S: + go ahead", "C: hello", "S: A1 OK [APPENDUID 7 12] stored"},
        systemClock(), Opening::afterStartTLS,
        [&](IMAPClientConnection& connection) -> asio::awaitable<void> {
            auto tagged =
                co_await connection.append(bytesOf("hello"), {{"\\Seen"}, {}, 5, false}, bytesOf("Drafts"));
            EXPECT_EQ(tagged.status, Status::ok);
        });
    ASSERT_EQ(run.error, nullptr);
    EXPECT_EQ(run.transcript.back(), "S: A1 OK [APPENDUID 7 12] stored");
}

// DONE is legal only once the server has answered IDLE with "+". The body here is finished before
// that, so the connection must hold DONE back, and the transcript shows the order.
TEST(IMAPClientConnection, doneWaitsForTheServersAcceptanceAndANoAfterItFailsTheIdle) {
    auto run = playConnection(
        {"C: A1 IDLE", "S: + idling", "C: DONE", "S: A1 NO idle went wrong"}, systemClock(),
        Opening::afterStartTLS, [&](IMAPClientConnection& connection) -> asio::awaitable<void> {
            // The body returns at once, before the server has accepted IDLE.
            co_await connection.idle([](AsyncStream<Response>&) -> asio::awaitable<void> { co_return; });
        });
    // Unlike run, which returns a NO to its caller, idle turns one into an error whose text is the
    // status word followed by the server's text.
    EXPECT_EQ(errorAs<IMAPSessionError>(run.error), IMAPSessionError::commandFailed("NO idle went wrong"));
    EXPECT_EQ(run.transcript, (Lines{"C: A1 IDLE", "S: + idling", "C: DONE", "S: A1 NO idle went wrong"}));
}

// A tagged BAD in place of "+" means the idle never began. A DONE sent now would reach the server
// as an unknown command and spoil the exchange that follows.
TEST(IMAPClientConnection, aRefusedIdleEndsWithTheRefusalAndNoDoneAndTheConnectionStaysUsable) {
    std::optional<TaggedResponse> after;
    std::exception_ptr idleError;
    auto run = playConnection(
        {"C: A1 IDLE", "S: A1 BAD no idle here", "C: A2 NOOP", "S: A2 OK fine"}, systemClock(),
        Opening::afterStartTLS, [&](IMAPClientConnection& connection) -> asio::awaitable<void> {
            try {
                co_await connection.idle([](AsyncStream<Response>& responses) -> asio::awaitable<void> {
                    // This body would go on reading for as long as responses come, so it is the
                    // refusal that has to bring it to an end.
                    while (co_await responses.next()) {
                    }
                });
            } catch (...) {
                idleError = std::current_exception();
            }
            // The next command gets A2 and its own answer, so the refused IDLE left nothing behind
            // in the queue.
            after = co_await connection.run(NoopCommand{}, {});
        });
    ASSERT_EQ(run.error, nullptr);
    EXPECT_EQ(errorAs<IMAPSessionError>(idleError), IMAPSessionError::commandFailed("BAD no idle here"));
    EXPECT_EQ(after->status, Status::ok);
    EXPECT_EQ(run.transcript, (Lines{"C: A1 IDLE", "S: A1 BAD no idle here", "C: A2 NOOP", "S: A2 OK fine"}));
}

// A server says BYE before the tagged OK of a LOGOUT. Ending the connection at BYE would lose that
// OK, so only the closed stream counts as the end.
TEST(IMAPClientConnection, aByeDoesNotEndTheConnectionButTheServerClosingItDoes) {
    std::optional<TaggedResponse> logout;
    std::exception_ptr later;
    auto run = playConnection(
        {"C: A1 LOGOUT", "S: * BYE see you", "S: A1 OK bye"}, systemClock(), Opening::afterStartTLS,
        [&](IMAPClientConnection& connection) -> asio::awaitable<void> {
            logout = co_await connection.run(LogoutCommand{}, {});
            // The close arrives some turns after the tagged OK. Without this wait the NOOP could
            // be started before the connection knows that it has ended.
            co_await settleUntil([&] { return connection.conversation().failure().has_value(); });
            try {
                co_await connection.run(NoopCommand{}, {});
            } catch (...) {
                later = std::current_exception();
            }
        });
    EXPECT_EQ(logout->status, Status::ok);
    EXPECT_EQ(errorAs<IMAPConnectionFailure>(later), IMAPConnectionFailure::closed());
}

// The same bound covers the greeting, a command's answer and the answer to DONE. Each case stays
// silent at a different point, and the manual clock walks up to the limit: nothing may happen at
// 119 seconds, and at 120 the connection fails as timed out.
TEST(IMAPClientConnection, aSilentServerEndsTheConnectionWhenTheBoundPassesAndCloseKeepsThatFailure) {
    struct Case {
        const char* what;
        Opening opening;
        Lines script;
        bool sendsCommand;
    };
    const Case cases[] = {
        {"no greeting", Opening::expectsGreeting, {"Z"}, false},
        {"no answer to a command", Opening::afterStartTLS, {"C: A1 NOOP", "Z"}, true},
        {"no answer after DONE", Opening::afterStartTLS, {"C: A1 IDLE", "S: + idling", "C: DONE", "Z"}, true},
    };
    for (const auto& test : cases) {
        auto clock = std::make_shared<ManualClock>();
        std::exception_ptr failure;
        auto run = playConnection(
            test.script, clock, test.opening, [&](IMAPClientConnection& connection) -> asio::awaitable<void> {
                auto executor = co_await asio::this_coro::executor;
                // The operation runs as its own task so that the test can move the clock while it
                // is waiting.
                auto command = Task<void>::start(executor, [&]() -> asio::awaitable<void> {
                    if (test.opening == Opening::expectsGreeting)
                        co_await connection.conversation().greeting();
                    else if (test.script[0] == "C: A1 IDLE")
                        co_await connection.idle(
                            [](AsyncStream<Response>& responses) -> asio::awaitable<void> {
                                co_await responses.next(); // IDLE started
                            });
                    else
                        co_await connection.run(NoopCommand{}, {});
                });
                // A sleeper on the clock shows that a timeout is being waited for. Advancing
                // earlier would move the time before the bound starts to count, and the 120
                // seconds would not be reached.
                co_await settleUntil([&] {
                    return clock->sleeperCount() > 0 && connection.conversation().failure() == std::nullopt &&
                           !command.isFinished();
                });
                // In the IDLE case a sleeper may already exist before DONE is out. More turns let
                // the exchange reach its last, silent wait.
                co_await settle();
                clock->advance(119s);
                // A timeout that fired too early needs turns to reach the command, so the check
                // below would miss it without this settle.
                co_await settle();
                EXPECT_FALSE(command.isFinished()) << test.what;
                clock->advance(1s);
                try {
                    co_await command.value();
                } catch (...) {
                    failure = std::current_exception();
                }
                // Closing a connection that has already failed must not replace the reason: it
                // stays timed out and does not become closed.
                co_await connection.close();
                EXPECT_EQ(connection.conversation().failure(), IMAPConnectionFailure::timedOut())
                    << test.what;
            });
        EXPECT_EQ(errorAs<IMAPConnectionFailure>(failure), IMAPConnectionFailure::timedOut()) << test.what;
    }
}

// Three commands share the connection: one on the wire, one cancelled while queued, and one left
// waiting. A queued command has sent nothing, so it can be dropped alone. The running one has been
// sent and its answer is still owed, so cancelling it ends the connection.
TEST(IMAPClientConnection, cancellingARunningCommandClosesTheConnectionButAQueuedOneLeavesItAlone) {
    std::exception_ptr runningError, queuedError, otherError;
    auto run = playConnection({"C: A1 NOOP", "Z"}, systemClock(), Opening::afterStartTLS,
                              [&](IMAPClientConnection& connection) -> asio::awaitable<void> {
                                  auto executor = co_await asio::this_coro::executor;
                                  auto running = Task<void>::start(executor, [&]() -> asio::awaitable<void> {
                                      co_await connection.run(NoopCommand{}, {});
                                  });
                                  // The first command must be on the wire before the others start,
                                  // otherwise it would not be certain which one is running.
                                  co_await settle();
                                  auto queued = Task<void>::start(executor, [&]() -> asio::awaitable<void> {
                                      co_await connection.run(NoopCommand{}, {});
                                  });
                                  auto other = Task<void>::start(executor, [&]() -> asio::awaitable<void> {
                                      co_await connection.run(NoopCommand{}, {});
                                  });
                                  // Both later commands need to have joined the queue, so that the
                                  // cancellation hits one that is really waiting there.
                                  co_await settle();
                                  queued.cancel();
                                  try {
                                      co_await queued.value();
                                  } catch (...) {
                                      queuedError = std::current_exception();
                                  }
                                  EXPECT_FALSE(connection.conversation().failure())
                                      << "a queued command's cancellation closes nothing";
                                  running.cancel();
                                  try {
                                      co_await running.value();
                                  } catch (...) {
                                      runningError = std::current_exception();
                                  }
                                  // Nobody cancelled this one, so it must report the closed
                                  // connection and not a cancellation.
                                  try {
                                      co_await other.value();
                                  } catch (...) {
                                      otherError = std::current_exception();
                                  }
                              });
    EXPECT_TRUE(isCancellation(queuedError));
    EXPECT_TRUE(isCancellation(runningError));
    EXPECT_EQ(errorAs<IMAPConnectionFailure>(otherError), IMAPConnectionFailure::closed());
    EXPECT_EQ(run.transcript.back(), "closed");
}

// playConnection would hold a reference of its own and close the connection itself, so this test
// starts one directly on the channel.
TEST(IMAPClientConnection, droppingTheLastReferenceClosesTheChannelWithoutLogout) {
    auto run = playScript({"Z"}, [&](std::shared_ptr<NetworkChannel> channel) -> asio::awaitable<void> {
        auto connection = IMAPClientConnection::start(channel, systemClock(), Opening::afterStartTLS);
        // The connection's own coroutines get going first. The test then also shows that they do
        // not keep it alive.
        co_await settle();
        connection.reset();
        // The close needs turns to reach the server before playScript closes the channel.
        co_await settle();
    });
    // No client line stands between the two entries, so no LOGOUT was sent.
    EXPECT_EQ(run.transcript, (Lines{"Z", "closed"}));
}

} // namespace
} // namespace tolmo::imap::test
