#pragma once

#include "TolmoShared/Error.h"

#include <string>

namespace tolmo {

// No HTTP answer was obtained. The kinds let callers tell a missing network from a server that misbehaved;
// the sentence says which, and the detail (where there is one) why.
class HTTPTransportError final : public Error {
public:
    enum class Kind {
        notConnected,
        timedOut,
        secureConnectionFailed,
        badServerResponse,
        refusedBeforeSending, // the request itself was not fit to send; nothing left the machine
        answerTooLarge,
    };

    // `detail` is a phrase that ends the sentence ("its certificate has expired"), or empty.
    explicit HTTPTransportError(Kind kind, const std::string& detail = {});

    Kind kind() const { return kind_; }
    std::string typeName() const override { return "HTTPTransportError"; }

    friend bool operator==(const HTTPTransportError& a, const HTTPTransportError& b) {
        return a.kind_ == b.kind_;
    }

private:
    Kind kind_;
};

} // namespace tolmo
