// An IDLE watch over a link that dies without a word: a relay between the client and the server stops
// forwarding in both directions while both connections stay open, on the manual clock.

#include "../Connection/ConnectionTesting.h"
#include "StallingRelay.h"
#include "TolmoIMAP/Server/HeldIMAPConnection.h"
#include "TolmoIMAP/Server/IMAPIdleChannel.h"
#include "TolmoIMAP/Server/IMAPIdleSession.h"
#include "TolmoPlatform/ManualClock.h"
#include "TolmoPlatform/Task.h"
#include "TolmoTransport/ChannelOpener.h"
#include "TolmoTransport/KeepAlive.h"

#include <boost/asio/this_coro.hpp>
#include <gtest/gtest.h>

namespace tolmo::imap::test {
namespace {

namespace asio = boost::asio;
using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

// Data passes from the client through the relay to the scripted server. The sockets are real but
// the time is not: the three minutes pass on the manual clock, one simulated second per turn of
// the loop.
TEST(IdleDeadLink, aWatchOverALinkThatStoppedForwardingEndsWithinThreeMinutes) {
    auto clock = std::make_shared<ManualClock>();
    std::optional<KeepAliveSettings> keepAlive;
    std::exception_ptr endedWith;
    bool ended = false;
    bool watching = false;
    Clock::Duration stalledFor{};
    std::size_t dropped = 0;
    auto run = playServer(
        {"C: A1 EXAMINE INBOX", "S: * 3 EXISTS", "S: A1 OK [READ-ONLY] examined", "C: A2 IDLE", "S: + idling",
         "Z"},
        ScriptedIMAPServer::standardIdentity(), [&](ScriptedIMAPServer& server) -> asio::awaitable<void> {
            auto executor = co_await asio::this_coro::executor;
            StallingRelay relay(executor, server.port());
            auto relaying = Task<void>::start(executor, [&]() { return relay.serve(); });
            // The relay's acceptor listens from its construction, so its port is known and this
            // connect cannot come too early.
            auto channel = co_await ChannelOpener::network().open("127.0.0.1", relay.port(), *clock);
            // Read while the socket is open and kept outside the coroutine, because ASSERT_TRUE
            // contains a plain return and cannot be used inside one.
            keepAlive = keepAliveOf(channel->socket().native_handle());
            auto connection =
                IMAPClientConnection::start(channel, clock, IMAPConversation::Opening::afterStartTLS);
            auto held = std::make_shared<HeldIMAPConnection>(
                IMAPConnector::Connection{connection, "imap.test", {"IDLE"}, clock});
            auto session = IMAPIdleSession::make(
                "INBOX",
                [held]() -> asio::awaitable<std::unique_ptr<IdleChannel>> {
                    co_return std::make_unique<IMAPIdleChannel>(held);
                },
                clock,
                [&](IdleReport report) -> asio::awaitable<void> {
                    // Stays true once set, so a later report of another kind cannot undo what the
                    // wait below looks for.
                    watching = watching || std::holds_alternative<IdleReport::Watching>(report.kind);
                    if (const auto* end = std::get_if<IdleReport::Ended>(&report.kind)) {
                        ended = true;
                        endedWith = end->error;
                    }
                    co_return;
                },
                executor);
            session->start();
            // Stalling any earlier would cut off the EXAMINE or IDLE exchange, and the time
            // measured would no longer be that of an established watch.
            co_await settleUntil([&] { return watching && server.silent; });
            relay.stall();
            // The first settle lets pending work set its timers before the clock moves; the second
            // lets whatever came due run before ended is read again. The 300 seconds keep a watch
            // that never ends from looping forever, and leave ended false for the assertion.
            while (!ended && stalledFor < 300s) {
                co_await settle();
                clock->advance(1s);
                stalledFor += 1s;
                co_await settle();
            }
            dropped = relay.droppedBytes();
            co_await session->stop();
            // The relay's serve returns only when one end closes, so the client's references are
            // let go before its task is awaited.
            connection.reset();
            held.reset();
            co_await relaying.value();
        });
    ASSERT_TRUE(keepAlive);
    EXPECT_EQ(*keepAlive, KeepAliveSettings{}) << "the kernel probes a silent peer as well";
    ASSERT_TRUE(ended);
    EXPECT_LE(stalledFor, 180s);
    // The lower bound shows that the end came from the link check going unanswered for its full
    // timeout, not from some earlier failure.
    EXPECT_GE(stalledFor, IMAPIdleChannel::linkCheck + TransportTimeout::bound);
    EXPECT_EQ(errorAs<IMAPConnectionFailure>(endedWith), IMAPConnectionFailure::timedOut());
    EXPECT_GT(dropped, 0u) << "the check's DONE went into the dead link";
    EXPECT_EQ(run.transcript.back(), "closed") << ::testing::PrintToString(run.transcript);
}

} // namespace
} // namespace tolmo::imap::test
