#pragma once

#include "TolmoPlatform/Clock.h"
#include "TolmoPlatform/NameLookup.h"
#include "TolmoSMTP/SMTPTransport.h"
#include "TolmoSMTP/SMTPTransportError.h"
#include "TolmoSMTP/TimeBound.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace tolmo {

// A submission connection with TLS from the first byte: TLS 1.2 or later, the server's certificate checked
// against the trust anchors and the host name, the host name sent as SNI. Connecting, every reply and every
// piece of a write must finish within the time bound; a cancelled caller ends the operation at once.
class NetworkSMTPTransport final : public SMTPTransport {
public:
    using TransportError = SMTPTransportError;

    struct Options {
        // A PEM file of certificates that the server's chain must lead to, in place of the system's trust
        // store. Verification itself cannot be switched off.
        std::optional<std::filesystem::path> trustAnchors;
        // Measures the time bound; none: the system's clock.
        std::shared_ptr<Clock> clock;
        // Finds the server's addresses; none: the system's lookup.
        NameResolver nameResolver;
    };

    // Looks the host up, connects and completes the TLS handshake, all within one time bound; throws
    // TransportError when any of it fails.
    static boost::asio::awaitable<std::unique_ptr<NetworkSMTPTransport>>
    open(std::string host, std::uint16_t port, Options options = {});
    ~NetworkSMTPTransport() override;

    boost::asio::awaitable<void> sendLine(std::string line) override;
    boost::asio::awaitable<void> sendBytes(std::span<const std::uint8_t> bytes) override;
    boost::asio::awaitable<SMTPReply> readReply() override;
    void close() noexcept override;

private:
    struct Connection;
    explicit NetworkSMTPTransport(std::unique_ptr<Connection> connection);

    std::unique_ptr<Connection> connection_;
};

} // namespace tolmo
