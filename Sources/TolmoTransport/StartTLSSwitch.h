#pragma once

// Takes TLS on in the middle of a plain connection, right after the server's go-ahead. Bytes that came
// after the go-ahead in the same read were sent in the clear by someone who could not yet know the
// keys: an attacker's injection, so the connection is refused rather than read on.

#include "TolmoShared/Error.h"
#include "TolmoTransport/NetworkChannel.h"
#include "TolmoTransport/TLSClient.h"

#include <cstdint>
#include <span>
#include <string>

namespace tolmo::StartTLSSwitch {

class Refusal : public Error {
public:
    enum class Kind { plaintextAfterAnswer };

    static Refusal plaintextAfterAnswer() { return Refusal(Kind::plaintextAfterAnswer); }
    Kind kind() const { return kind_; }
    std::string typeName() const override { return "StartTLSSwitch.Refusal"; }
    friend bool operator==(const Refusal& a, const Refusal& b) { return a.kind_ == b.kind_; }

private:
    explicit Refusal(Kind kind);
    Kind kind_;
};

// On the channel's executor. `leftover` is what followed the go-ahead unread. Closes the channel before
// any failure: the refusal, a TLS setup error or the handshake's error.
boost::asio::awaitable<void> switchToTLS(NetworkChannel& channel, std::span<const std::uint8_t> leftover,
                                         TLSClient tls, std::string serverHostname);

} // namespace tolmo::StartTLSSwitch
