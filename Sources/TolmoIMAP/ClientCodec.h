#pragma once

#include "TolmoIMAP/CommandEncoder.h"
#include "TolmoIMAP/ResponseParser.h"

#include <deque>
#include <span>
#include <string>
#include <vector>

namespace tolmo::imap {

// Both directions of one IMAP connection, without the socket: client messages become bytes to send, and
// the server's bytes become responses. Every rule about the server's continuation request lives here:
// - The bytes after a synchronising literal header are held back until the server's "+", which is consumed
//   and never given out; so are the bytes of every command written after it. The tagged response of the
//   command whose literal waits (the literal refused) drops what that command still held and lets the next
//   commands go; the tagged response of any other command, pipelined before it, changes nothing here.
// - After AUTHENTICATE, a "+" is a challenge, given out decoded from base64.
// - After IDLE, the first "+" is IdleStarted.
// - Any other "+" is given out as a ContinuationRequest, for the caller to treat as unexpected.
// Literal forms follow the capabilities the server announces in CAPABILITY responses and codes: LITERAL+
// sends every literal without waiting, LITERAL- those of at most 4,096 bytes.
class ClientCodec {
public:
    explicit ClientCodec(ParserLimits limits = {}) : parser_(limits) {}

    // Encodes the message and queues its bytes. Throws IMAPEncodingError, queueing nothing, when the message
    // cannot be sent.
    void write(const ClientMessage& message);

    // The bytes that may be sent now, taken out of the queue.
    Bytes takeOutbound();

    // Whether bytes wait for the server's go-ahead.
    bool isHoldingBytes() const { return awaitingGoAhead_; }

    void read(std::span<const std::uint8_t> bytes, std::vector<Response>& out);
    std::vector<Response> read(std::span<const std::uint8_t> bytes);

    LiteralMode literalMode() const { return encoder_.literalMode(); }

private:
    enum class Context { command, authenticating, idleRequested, idling };

    // Bytes to send and the tag of the command they belong to.
    struct OwnedPiece {
        std::string owner;
        WirePiece piece;
    };

    void route(Response response, std::vector<Response>& out);
    void send(OwnedPiece piece);
    void releaseHeld();
    void learnCapabilities(const std::vector<std::string>& names);

    CommandEncoder encoder_;
    ResponseParser parser_;
    Bytes outbound_;
    std::deque<OwnedPiece> held_;
    bool awaitingGoAhead_ = false;
    std::string awaitingOwner_; // the command whose literal waits for the go-ahead
    std::string writing_;       // the command the messages being written belong to
    Context context_ = Context::command;
    std::string contextOwner_; // the command that set the context
};

} // namespace tolmo::imap
