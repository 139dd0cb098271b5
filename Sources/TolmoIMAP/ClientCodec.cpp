#include "TolmoIMAP/ClientCodec.h"

#include "TolmoShared/Base64.h"
#include "TolmoIMAP/WireReader.h"

#include <algorithm>

namespace tolmo::imap {

void ClientCodec::write(const ClientMessage& message) {
    WireForm form = encoder_.encode(message);
    if (const auto* tagged = std::get_if<TaggedCommand>(&message)) {
        if (std::holds_alternative<AuthenticateCommand>(tagged->command))
            context_ = Context::authenticating;
        else if (std::holds_alternative<IdleCommand>(tagged->command))
            context_ = Context::idleRequested;
        else
            context_ = Context::command;
    } else if (std::holds_alternative<AppendStart>(message) || std::holds_alternative<IdleDone>(message)) {
        context_ = Context::command;
    }
    for (WirePiece& piece : form) {
        if (awaitingGoAhead_) {
            held_.push_back(std::move(piece));
            continue;
        }
        outbound_.insert(outbound_.end(), piece.bytes.begin(), piece.bytes.end());
        awaitingGoAhead_ = piece.awaitsContinuation;
    }
}

Bytes ClientCodec::takeOutbound() {
    return std::exchange(outbound_, {});
}

void ClientCodec::releaseHeld() {
    awaitingGoAhead_ = false;
    while (!held_.empty() && !awaitingGoAhead_) {
        WirePiece piece = std::move(held_.front());
        held_.pop_front();
        outbound_.insert(outbound_.end(), piece.bytes.begin(), piece.bytes.end());
        awaitingGoAhead_ = piece.awaitsContinuation;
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
        // The command is over: a literal it still held back was refused.
        held_.clear();
        awaitingGoAhead_ = false;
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
