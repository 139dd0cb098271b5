/*
 * Runs a client coroutine on a held connection while playConnection plays the server's side of the
 * script. One clock goes to both the connection and the held wrapper, so their time cannot drift
 * apart; without one from the caller, real time is used. The client is awaited inside the run,
 * while the connection it borrows still exists.
 */
#include "ServerTesting.h"

#include "TolmoPlatform/SystemClock.h"

namespace tolmo::imap::test {

ScriptRun playHeld(std::vector<std::string> script, std::set<std::string> capabilities,
                   std::function<boost::asio::awaitable<void>(std::shared_ptr<HeldIMAPConnection>)> client,
                   std::shared_ptr<Clock> clock) {
    if (!clock)
        clock = std::make_shared<SystemClock>();
    return playConnection(std::move(script), clock, IMAPConversation::Opening::afterStartTLS,
                          [&](IMAPClientConnection& connection) -> boost::asio::awaitable<void> {
                              // The run owns the connection; the held one only borrows it.
                              std::shared_ptr<IMAPClientConnection> borrowed(std::shared_ptr<void>(),
                                                                             &connection);
                              // The borrowed pointer has an empty owner, so copies of it neither
                              // delete the connection nor keep it alive. A client must not keep
                              // held beyond its own end.
                              auto held = std::make_shared<HeldIMAPConnection>(
                                  IMAPConnector::Connection{borrowed, "imap.test", capabilities, clock});
                              // Started outside the co_await: g++ 12 destroys the argument's copy twice.
                              auto operation = client(held);
                              co_await std::move(operation);
                          });
}

} // namespace tolmo::imap::test
