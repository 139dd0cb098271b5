#include "ServerTesting.h"

#include "TolmoPlatform/SystemClock.h"

namespace tolmo::imap::test {

ScriptRun playHeld(std::vector<std::string> script, std::set<std::string> capabilities,
                   std::function<boost::asio::awaitable<void>(std::shared_ptr<HeldIMAPConnection>)> client,
                   std::shared_ptr<Clock> clock) {
    if (!clock)
        clock = std::make_shared<SystemClock>();
    return playScript(std::move(script),
                      [&](std::shared_ptr<NetworkChannel> channel) -> boost::asio::awaitable<void> {
                          auto connection =
                              IMAPClientConnection::start(channel, clock, IMAPConversation::Opening::afterStartTLS);
                          auto held = std::make_shared<HeldIMAPConnection>(
                              IMAPConnector::Connection{connection, "imap.test", capabilities, clock});
                          std::exception_ptr error;
                          try {
                              co_await client(held);
                          } catch (...) {
                              error = std::current_exception();
                          }
                          co_await connection->close();
                          if (error)
                              std::rethrow_exception(error);
                      });
}

} // namespace tolmo::imap::test
