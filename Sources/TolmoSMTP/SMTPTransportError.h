#pragma once

#include "TolmoShared/Error.h"

#include <string>

namespace tolmo {

// Why a submission connection stopped working. Once a transport has failed, every later operation on it fails
// with the same error.
class SMTPTransportError : public Error {
public:
    enum class Kind {
        failed,       // a network or TLS error; the description says which
        closed,       // the server ended the stream, or the transport was closed
        timedOut,     // the server stayed silent for longer than the time bound
        replyTooLong, // a reply line, or a reply, beyond what the client accepts
    };

    static SMTPTransportError failed(const std::string& description);
    static SMTPTransportError closed();
    static SMTPTransportError timedOut();
    static SMTPTransportError replyTooLong();

    Kind kind() const { return kind_; }
    std::string typeName() const override { return "TransportError"; }

    friend bool operator==(const SMTPTransportError& a, const SMTPTransportError& b) {
        return a.kind_ == b.kind_ && a.userMessage() == b.userMessage();
    }

private:
    SMTPTransportError(Kind kind, const std::string& description) : Error(description), kind_(kind) {}

    Kind kind_;
};

} // namespace tolmo
