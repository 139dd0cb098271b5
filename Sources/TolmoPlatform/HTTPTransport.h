#pragma once

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolmo {

// One request, fully formed by the caller.
struct HTTPRequest {
    std::string url;
    std::string method = "GET";
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::uint8_t> body;
    std::chrono::milliseconds timeout = std::chrono::seconds(60);

    void setBody(std::string_view text) { body.assign(text.begin(), text.end()); }
};

struct HTTPResponse {
    std::vector<std::uint8_t> body;
    int status = 0;
    // Where a redirect points, resolved against the request's address; empty for any other answer. The
    // transport never follows it: the caller decides whether to.
    std::string redirect;

    std::string_view text() const { return {reinterpret_cast<const char*>(body.data()), body.size()}; }
};

// Sends one request and hands back the answer's body and status. Every status is a normal result; it fails
// only when no HTTP answer was obtained (HTTPTransportError), or when the caller is cancelled.
class HTTPTransport {
public:
    virtual ~HTTPTransport() = default;
    virtual boost::asio::awaitable<HTTPResponse> send(HTTPRequest request) = 0;
};

} // namespace tolmo
