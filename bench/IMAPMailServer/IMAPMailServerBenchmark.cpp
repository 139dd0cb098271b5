// The mail server against a local Dovecot over TLS (scripts/dovecot-test-server): the headers of a folder
// of 20,000 messages fetched and assembled in one command, and how long a message delivered by another
// connection takes to end an IDLE period.

#include "TolmoIMAPTests/Server/GmailLikeDovecot.h"
#include "TolmoPlatform/RunBlocking.h"
#include "TolmoPlatform/SystemClock.h"
#include "TolmoPlatform/Task.h"
#include "TolmoTestSupport/BenchmarkSize.h"

#include <benchmark/benchmark.h>
#include <boost/asio/io_context.hpp>
#include <boost/asio/this_coro.hpp>

namespace tolmo::imap {
namespace {

using test::gmailLikeDovecotPort;
using test::gmailLikeMailServer;

namespace asio = boost::asio;
using namespace std::chrono_literals;

const int folderSize = tolmo::testing::benchmarkSize(20000);

// Fills "Projects" once with the folder's messages.
void fillFolder(asio::io_context& context, IMAPMailServer& server) {
    // The messages are appended before any timing. The returned coroutine runs to its end on the
    // caller's context.
    runBlocking(context, [&] { return test::appendPlainMessages(server, "Projects", folderSize); });
}

void headersOfAFullFolder(benchmark::State& state) {
    if (gmailLikeDovecotPort() == 0) {
        state.SkipWithError("scripts/dovecot-test-server did not start");
        return;
    }
    // Declared before the server, so that it is destroyed after it.
    asio::io_context context;
    auto server = gmailLikeMailServer();
    fillFolder(context, *server);
    // Searched once ahead of the loop, so the timed part holds no search and asks for the same
    // UIDs each time.
    std::vector<std::int64_t> uids;
    runBlocking(context, [&]() -> asio::awaitable<void> {
        co_await server->withSession([&](MailServerSession& session) -> asio::awaitable<void> {
            co_await session.examine("Projects");
            uids = co_await session.searchUIDs(std::nullopt);
        });
    });
    std::size_t fetched = 0;
    for (auto _ : state) {
        runBlocking(context, [&]() -> asio::awaitable<void> {
            co_await server->withSession([&](MailServerSession& session) -> asio::awaitable<void> {
                // In IMAP the selected folder is the state of a session, so each use of one opens
                // the folder again. The timing therefore includes this command.
                co_await session.examine("Projects");
                fetched = (co_await session.fetchHeaders(uids)).size();
            });
        });
    }
    runBlocking(context, [&]() -> asio::awaitable<void> { co_await server->close(); });
    // The first test catches messages lost in the fetch. The second catches an incomplete folder,
    // even an empty one, where 0 fetched of 0 found would pass the first. More messages than
    // folderSize are accepted.
    if (fetched != uids.size() || uids.size() < folderSize)
        state.SkipWithError("not every message came back");
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(fetched));
    state.counters["messages/s"] =
        benchmark::Counter(double(fetched) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(headersOfAFullFolder)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void idleArrival(benchmark::State& state) {
    if (gmailLikeDovecotPort() == 0) {
        state.SkipWithError("scripts/dovecot-test-server did not start");
        return;
    }
    asio::io_context context;
    auto server = gmailLikeMailServer();
    std::unique_ptr<IdleChannel> channel;
    runBlocking(context, [&]() -> asio::awaitable<void> {
        // The channel is opened once and stays on "Sent", the folder each delivery goes to, so
        // connecting and opening the folder are not measured.
        channel = co_await server->openIdleChannel();
        co_await channel->examine("Sent");
    });
    for (auto _ : state) {
        std::chrono::steady_clock::duration latency{};
        runBlocking(context, [&]() -> asio::awaitable<void> {
            std::optional<std::chrono::steady_clock::time_point> delivered;
            // Runs beside the IDLE below on the same executor. It writes to a local variable by
            // reference, so it has to be awaited before this coroutine ends.
            auto delivery =
                Task<void>::start(co_await asio::this_coro::executor, [&]() -> asio::awaitable<void> {
                    co_await SystemClock().sleep(50ms); // lets the IDLE begin
                    co_await server->withWriter("Sent",
                                                [&](MailServerWriter& writer) -> asio::awaitable<void> {
                                                    co_await writer.append(test::plainMessage(0), "Sent", {},
                                                                           std::chrono::system_clock::now());
                                                });
                    // Set after the append has completed, so neither the 50 ms wait nor the upload
                    // counts as latency.
                    delivered = std::chrono::steady_clock::now();
                });
            auto end =
                co_await channel->idle([]() -> asio::awaitable<void> { co_await SystemClock().sleep(10s); });
            // IDLE can end before the writer has its own reply, so this wait makes sure that the
            // time is set before it is read. With delivery at 60 ms and the end of IDLE at 63, the
            // latency is about 3 ms; with IDLE ending at 58 it is close to zero.
            co_await delivery.value();
            latency = std::chrono::steady_clock::now() - *delivered;
            if (end != IdleEnd::moved)
                state.SkipWithError("IDLE did not see the message");
        });
        // Reports the measured latency, in seconds, in place of the iteration's own duration,
        // which would include the 50 ms wait.
        state.SetIterationTime(std::chrono::duration<double>(latency).count());
    }
    // Both are closed while the context can still run their coroutines, the channel before the
    // server that opened it.
    runBlocking(context, [&]() -> asio::awaitable<void> {
        co_await channel->close();
        co_await server->close();
    });
}
// Manual time makes the library use the value given to SetIterationTime. The fixed count keeps the
// run short, as a tiny latency would otherwise call for very many iterations of at least 50 ms
// each.
BENCHMARK(idleArrival)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

} // namespace
} // namespace tolmo::imap
