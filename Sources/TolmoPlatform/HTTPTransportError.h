#pragma once

#include "TolmoShared/Error.h"

namespace tolmo {

// No HTTP answer was obtained. The kinds let callers tell a missing network from a server that misbehaved.
class HTTPTransportError final : public Error {
public:
    enum class Kind { notConnected, timedOut, secureConnectionFailed, badServerResponse };

    explicit HTTPTransportError(Kind kind);

    Kind kind() const { return kind_; }
    std::string typeName() const override { return "HTTPTransportError"; }

    friend bool operator==(const HTTPTransportError& a, const HTTPTransportError& b) {
        return a.kind_ == b.kind_;
    }

private:
    Kind kind_;
};

} // namespace tolmo
