#pragma once

#include "TolmoPlatform/HTTPTransport.h"
#include "TolmoPlatform/NameLookup.h"

#include <cstddef>
#include <string>

namespace tolmo {

// The one real transport, over libcurl. Each request runs on a thread of its own so the event loop never
// blocks, and is cancelled when its caller is. Nothing is kept between requests: no cookies, no cache, no
// connection reuse; redirects are never followed, so a bearer token goes only where its request was built
// for. A request that would not go out as built (an address that isn't https, a method or header name that
// isn't a token, a header value with a line break) is refused before anything is sent, and an answer's size
// is bounded.
class CurlHTTPTransport final : public HTTPTransport {
public:
    struct Options {
        // Plain http to 127.0.0.1, for tests that run a fake server on loopback. Every other address must be
        // https with a host, checked again on each request.
        bool allowLoopbackHTTP = false;
        // A PEM file of trust anchors used instead of the system's (tests with their own CA). Verification
        // of the peer and its host name is on in every case.
        std::string trustAnchorsFile;
        // Finds the server's addresses; none: the system's lookup. The request's time-out covers it.
        NameResolver nameResolver;
        // A longer body ends the request with answerTooLarge: Google's answers take a few MB at most.
        std::size_t maximumBodyBytes = 16 * 1024 * 1024;
    };

    // The most the status line and headers of an answer may take together.
    static constexpr std::size_t maximumHeaderBytes = 64 * 1024;

    CurlHTTPTransport();
    explicit CurlHTTPTransport(Options options);

    boost::asio::awaitable<HTTPResponse> send(HTTPRequest request) override;

private:
    Options options_;
};

} // namespace tolmo
