/*
 * Each helper builds on the next: playConnection starts a connection on the channel that
 * playScript opens, and playScript opens it to the port playServer listens on. Client and server
 * share one event loop, so settle and settleUntil let the other side progress just by yielding. An
 * error from the client code is held while each layer closes what it opened, then rethrown
 * outwards until playServer stores it beside the transcript.
 */
#include "ConnectionTesting.h"

#include "TolmoPlatform/RunBlocking.h"
#include "TolmoPlatform/SystemClock.h"
#include "TolmoPlatform/Task.h"
#include "TolmoTransport/ChannelOpener.h"

#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace tolmo::imap::test {

namespace asio = boost::asio;

// Each turn requeues this coroutine on its own executor, giving handlers that are already due a
// chance to run. No timer is involved, so a test on a manual clock can settle without time
// passing.
asio::awaitable<void> settle() {
    for (int turn = 0; turn < 100; ++turn)
        co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
}

// The condition is checked before each yield, so one that already holds costs no turn. Running out
// of turns returns normally, and the caller's next expectation has to notice.
asio::awaitable<void> settleUntil(std::function<bool()> ready) {
    for (int turn = 0; turn < 100000 && !ready(); ++turn)
        co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
}

ScriptRun playServer(std::vector<std::string> script, ScriptedIMAPServer::Identity identity,
                     std::function<asio::awaitable<void>(std::uint16_t port)> client) {
    asio::io_context context;
    ScriptedIMAPServer server(context.get_executor(), std::move(script), std::move(identity));
    ScriptRun result;
    runBlocking(context, [&]() -> asio::awaitable<void> {
        auto serving = Task<void>::start(context.get_executor(), [&]() { return server.serve(); });
        try {
            co_await client(server.port());
        } catch (...) {
            result.error = std::current_exception();
        }
        // The transcript is read after this wait, so it includes how the connection ended. The
        // wait lasts until the server is done, so a client must connect even if it has nothing to
        // say.
        try {
            co_await serving.value();
        } catch (...) {
        }
    });
    result.transcript = server.transcript;
    return result;
}

ScriptRun playScript(std::vector<std::string> script,
                     std::function<asio::awaitable<void>(std::shared_ptr<NetworkChannel>)> client) {
    return playServer(std::move(script), ScriptedIMAPServer::standardIdentity(),
                      [&](std::uint16_t port) -> asio::awaitable<void> {
                          SystemClock clock;
                          auto channel = co_await ChannelOpener::network().open("127.0.0.1", port, clock);
                          std::exception_ptr error;
                          try {
                              co_await client(channel);
                          } catch (...) {
                              error = std::current_exception();
                          }
                          channel->close();
                          if (error)
                              std::rethrow_exception(error);
                      });
}

ScriptRun playConnection(std::vector<std::string> script, std::shared_ptr<Clock> clock,
                         IMAPConversation::Opening opening,
                         std::function<asio::awaitable<void>(IMAPClientConnection&)> client) {
    return playScript(std::move(script),
                      [&](std::shared_ptr<NetworkChannel> channel) -> asio::awaitable<void> {
                          auto connection = IMAPClientConnection::start(channel, clock, opening);
                          // C++ forbids co_await inside a catch handler, so the error is carried
                          // out of it before the connection is closed.
                          std::exception_ptr error;
                          try {
                              co_await client(*connection);
                          } catch (...) {
                              error = std::current_exception();
                          }
                          co_await connection->close();
                          if (error)
                              std::rethrow_exception(error);
                      });
}

} // namespace tolmo::imap::test
