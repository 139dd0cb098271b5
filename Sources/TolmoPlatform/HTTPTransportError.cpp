/*
 * Builds the exception's message from a fixed opening for each kind and an optional detail, and
 * keeps the kind for callers to test.
 */
#include "TolmoPlatform/HTTPTransportError.h"

namespace tolmo {

namespace {

std::string sentence(HTTPTransportError::Kind kind, const std::string& detail) {
    std::string text;
    // There is no default case, so compilers that check enum switches can point out a kind without
    // a sentence.
    switch (kind) {
    case HTTPTransportError::Kind::notConnected:
        text = "The server could not be reached";
        break;
    case HTTPTransportError::Kind::timedOut:
        text = "The server did not answer in time";
        break;
    case HTTPTransportError::Kind::secureConnectionFailed:
        text = "A secure connection to the server could not be made";
        break;
    case HTTPTransportError::Kind::badServerResponse:
        text = "The server's answer could not be read";
        break;
    case HTTPTransportError::Kind::refusedBeforeSending:
        text = "The request was refused before anything was sent";
        break;
    case HTTPTransportError::Kind::answerTooLarge:
        text = "The server's answer was larger than the client accepts";
        break;
    }
    // timedOut without a detail gives "The server did not answer in time."; a detail is put after
    // a colon, before the full stop.
    return text + (detail.empty() ? "" : ": " + detail) + ".";
}

} // namespace

HTTPTransportError::HTTPTransportError(Kind kind, const std::string& detail)
    : Error(sentence(kind, detail)), kind_(kind) {}

} // namespace tolmo
