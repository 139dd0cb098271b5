#pragma once

// Takes one new IMAP connection from nothing to where sign-in can start: the channel open, secured (TLS
// from the first byte, or STARTTLS), the client connection running on it and the server's capabilities
// known. Every step has one whole bound from its start, whatever trickles in meanwhile: the connect, the
// TLS handshake, each phase of the STARTTLS negotiation and its handshake, and the greeting and the
// CAPABILITY answer together (120 seconds each). A failed open leaves nothing behind.

#include "TolmoIMAP/Connection/CommandTrace.h"
#include "TolmoIMAP/Connection/IMAPClientConnection.h"
#include "TolmoPlatform/Clock.h"
#include "TolmoShared/MailValues.h"
#include "TolmoTransport/ChannelOpener.h"
#include "TolmoTransport/TLSClient.h"

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace tolmo::imap {

class IMAPPipeline {
public:
    struct Opened {
        std::shared_ptr<IMAPClientConnection> connection; // running and secured, not signed in
        std::set<std::string> capabilities;               // announced under TLS, upper-cased
    };

    // `trace`, when given, sees every command of every connection opened (see CommandTrace).
    IMAPPipeline(ChannelOpener opener, TLSClient tls, std::shared_ptr<Clock> clock, CommandTrace trace = {});

    // `host` is also the name the server's certificate must match. Fails with
    // IMAPConnectionFailure::unreachable when no channel opens, timedOut or broken as the connection ended,
    // IMAPSessionError::greetingRefused for a greeting that is not OK, or the STARTTLS negotiation's error.
    boost::asio::awaitable<Opened> open(std::string host, std::uint16_t port,
                                        TransportSecurity security) const;

    const std::shared_ptr<Clock>& clock() const { return clock_; }

private:
    boost::asio::awaitable<std::set<std::string>> secure(IMAPClientConnection& connection,
                                                         TransportSecurity security) const;

    ChannelOpener opener_;
    TLSClient tls_;
    std::shared_ptr<Clock> clock_;
    CommandTrace trace_;
};

} // namespace tolmo::imap
