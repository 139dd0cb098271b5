/*
 * Turns client messages into bytes to send and server bytes into responses, and keeps the state
 * the two directions share. Writing encodes a message into pieces, which go to the outbound buffer
 * or, while a literal waits, to a queue behind it. Reading parses responses and routes each one;
 * that can release queued pieces, change what the next continuation request means, or change the
 * literal form of later commands. Because reading can add outbound bytes, the caller has to take
 * them after a read as well as after a write.
 */
#include "TolmoIMAP/ClientCodec.h"

#include "TolmoShared/Base64.h"
#include "TolmoIMAP/WireReader.h"

#include <algorithm>

namespace tolmo::imap {

// Encoding comes first because it can throw; the tag and the context change only once the whole
// message is known to encode.
void ClientCodec::write(const ClientMessage& message) {
    WireForm form = encoder_.encode(message);
    if (const auto* tagged = std::get_if<TaggedCommand>(&message)) {
        writing_ = tagged->tag;
        contextOwner_ = tagged->tag;
        if (std::holds_alternative<AuthenticateCommand>(tagged->command))
            context_ = Context::authenticating;
        else if (std::holds_alternative<IdleCommand>(tagged->command))
            context_ = Context::idleRequested;
        else
            context_ = Context::command;
    } else if (const auto* append = std::get_if<AppendStart>(&message)) {
        // The later APPEND messages carry no tag, so writing_ keeps this one as the owner of their
        // pieces.
        writing_ = append->tag;
        contextOwner_ = append->tag;
        context_ = Context::command;
    } else if (std::holds_alternative<IdleDone>(message)) {
        context_ = Context::command;
    }
    // The flag is tested again for each piece, since sending a piece that ends in a waiting header
    // makes the rest of the same message wait.
    for (WirePiece& piece : form) {
        if (awaitingGoAhead_)
            held_.push_back({writing_, std::move(piece)});
        else
            send({writing_, std::move(piece)});
    }
}

void ClientCodec::send(OwnedPiece owned) {
    outbound_.insert(outbound_.end(), owned.piece.bytes.begin(), owned.piece.bytes.end());
    awaitingGoAhead_ = owned.piece.awaitsContinuation;
    if (awaitingGoAhead_)
        awaitingOwner_ = std::move(owned.owner);
}

Bytes ClientCodec::takeOutbound() {
    return std::exchange(outbound_, {});
}

void ClientCodec::releaseHeld() {
    awaitingGoAhead_ = false;
    // Sending a held piece can set the flag again, so a command with two synchronising literals
    // needs two go-aheads.
    while (!held_.empty() && !awaitingGoAhead_) {
        send(std::move(held_.front()));
        held_.pop_front();
    }
}

std::vector<Response> ClientCodec::read(std::span<const std::uint8_t> bytes) {
    std::vector<Response> out;
    read(bytes, out);
    return out;
}

void ClientCodec::read(std::span<const std::uint8_t> bytes, std::vector<Response>& out) {
    std::vector<Response> parsed;
    parser_.feed(bytes, parsed);
    for (Response& response : parsed)
        route(std::move(response), out);
}

void ClientCodec::route(Response response, std::vector<Response>& out) {
    if (auto* continuation = std::get_if<ContinuationRequest>(&response)) {
        // A waiting literal comes before the context: an AUTHENTICATE or IDLE written behind it is
        // still held, so this "+" cannot be its own.
        if (awaitingGoAhead_) {
            releaseHeld();
            return;
        }
        if (context_ == Context::authenticating) {
            out.push_back(AuthenticationChallenge{Base64::decodeUpToPadding(textOf(continuation->text))});
            return;
        }
        if (context_ == Context::idleRequested) {
            context_ = Context::idling;
            out.push_back(IdleStarted{});
            return;
        }
        out.push_back(std::move(response));
        return;
    }
    if (auto* tagged = std::get_if<TaggedResponse>(&response)) {
        if (awaitingGoAhead_ && tagged->tag == awaitingOwner_) {
            // The command is over before its literal was asked for: the literal was refused.
            std::erase_if(held_, [&](const OwnedPiece& held) { return held.owner == tagged->tag; });
            releaseHeld();
        }
        // The answer to an earlier pipelined command leaves the context of a later one alone.
        if (tagged->tag == contextOwner_)
            context_ = Context::command;
        if (tagged->text.code)
            if (auto* code = std::get_if<CapabilityCode>(&*tagged->text.code))
                learnCapabilities(code->names);
    } else if (auto* untagged = std::get_if<UntaggedStatus>(&response)) {
        if (untagged->text.code)
            if (auto* code = std::get_if<CapabilityCode>(&*untagged->text.code))
                learnCapabilities(code->names);
    } else if (auto* capability = std::get_if<CapabilityResponse>(&response)) {
        learnCapabilities(capability->names);
    }
    out.push_back(std::move(response));
}

// Each announcement replaces the mode outright. A list with neither name returns to synchronising,
// and LITERAL+ wins when both are present. Pieces already encoded keep their form.
void ClientCodec::learnCapabilities(const std::vector<std::string>& names) {
    auto announced = [&](std::string_view name) {
        return std::any_of(names.begin(), names.end(),
                           [&](const std::string& n) { return wire::upper(n) == name; });
    };
    encoder_.setLiteralMode(announced("LITERAL+")   ? LiteralMode::nonSynchronising
                            : announced("LITERAL-") ? LiteralMode::nonSynchronisingUpTo4096
                                                    : LiteralMode::synchronising);
}

} // namespace tolmo::imap
