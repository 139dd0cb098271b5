#include "TolmoPlatform/HTTPTransportError.h"

namespace tolmo {

namespace {

std::string sentence(HTTPTransportError::Kind kind) {
    switch (kind) {
    case HTTPTransportError::Kind::notConnected:
        return "The server could not be reached.";
    case HTTPTransportError::Kind::timedOut:
        return "The server did not answer in time.";
    case HTTPTransportError::Kind::secureConnectionFailed:
        return "A secure connection to the server could not be made.";
    case HTTPTransportError::Kind::badServerResponse:
        return "The server's answer could not be read.";
    }
    return "The server's answer could not be read.";
}

} // namespace

HTTPTransportError::HTTPTransportError(Kind kind) : Error(sentence(kind)), kind_(kind) {}

} // namespace tolmo
