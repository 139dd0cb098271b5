/*
 * Upgrades a plain channel to TLS, or closes it and throws, so a caller that gets an exception
 * never holds a channel still open for plain traffic.
 */
#include "TolmoTransport/StartTLSSwitch.h"

namespace tolmo::StartTLSSwitch {

Refusal::Refusal(Kind kind)
    : Error("The server sent unencrypted data after agreeing to encrypt the connection, so the connection "
            "was closed."),
      kind_(kind) {}

boost::asio::awaitable<void> switchToTLS(NetworkChannel& channel, std::span<const std::uint8_t> leftover,
                                         TLSClient tls, std::string serverHostname) {
    // A single leftover byte is enough to refuse, and the handshake is then not started.
    if (!leftover.empty()) {
        channel.close();
        throw Refusal::plaintextAfterAnswer();
    }
    std::exception_ptr failure;
    try {
        co_await channel.secure(std::move(tls), std::move(serverHostname));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    channel.close();
    std::rethrow_exception(failure);
}

} // namespace tolmo::StartTLSSwitch
