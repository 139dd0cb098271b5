#pragma once

// STARTTLS on a plain connection, before the rest of the client sees it. Only two commands ever go out in
// the clear, "S1 CAPABILITY" (when the greeting names no capabilities) and "S2 STARTTLS"; everything the
// server sends in the clear is read here and dropped, the greeting included, so no plaintext response
// reaches the codec and no capability heard before TLS decides anything afterwards.

#include "TolmoIMAP/Bytes.h"
#include "TolmoIMAP/Response.h"
#include "TolmoIMAP/ResponseParser.h"
#include "TolmoTransport/NetworkChannel.h"
#include "TolmoTransport/TLSClient.h"
#include "TolmoTransport/TransportTimeout.h"

#include <boost/asio/awaitable.hpp>
#include <exception>
#include <span>
#include <string>
#include <vector>

namespace tolmo::imap {

class IMAPStartTLSHandler {
public:
    enum class Step {
        capability, // "S1 CAPABILITY" was sent
        greeting,   // the greeting is awaited
        startTLS,   // "S2 STARTTLS" was sent
        done,       // succeeded or failed; nothing more happens
    };

    // What one read of the server's bytes calls for.
    struct Reading {
        Bytes toSend;               // the command to write now, if any
        bool secureNow = false;     // the go-ahead came: switch to TLS
        Bytes leftover;             // what followed the go-ahead in the same read
        std::exception_ptr failure; // the negotiation failed with this
    };

    Reading read(std::span<const std::uint8_t> bytes);
    Step step() const { return step_; }

    // Negotiates on the plain channel and switches it to TLS, on the channel's executor. Each phase (the
    // greeting, the CAPABILITY answer, the STARTTLS answer, the handshake) has one whole bound of `timeout`
    // from its start, however slowly the server trickles: the caller arms it for the greeting and watches
    // it, each command sent and the go-ahead re-arm it, and the negotiation stops it when it ends. Fails
    // with the negotiation's error after closing the channel.
    static boost::asio::awaitable<void> negotiate(NetworkChannel& channel, TLSClient tls,
                                                  std::string serverHostname, TransportTimeout& timeout);

private:
    void handle(const Response& response, Reading& reading, std::span<const std::uint8_t> rest);
    void readGreeting(const Response& response, Reading& reading);
    void readCapability(const Response& response, Reading& reading);
    void readStartTLS(const Response& response, Reading& reading, std::span<const std::uint8_t> rest);
    void askForTLS(const std::vector<std::string>& announced, Reading& reading);
    void fail(std::exception_ptr error, Reading& reading);

    ResponseParser parser_;
    Step step_ = Step::greeting;
    std::vector<std::string> heard_; // the last CAPABILITY list since "S1 CAPABILITY", upper-cased
};

} // namespace tolmo::imap
