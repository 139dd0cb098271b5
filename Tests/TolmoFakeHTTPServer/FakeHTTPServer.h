#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tolmo::testing {

struct FakeRequest {
    std::string method;
    std::string target;                         // path and query as sent
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;

    std::string path() const { return target.substr(0, target.find('?')); }
    // The query's items, percent-decoded; a later item of the same name wins.
    std::map<std::string, std::string> query() const;
    std::string header(const std::string& lowerCaseName) const;
};

struct FakeResponse {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    std::chrono::milliseconds delay{0}; // waits before answering
    bool dropConnection = false;        // closes without answering
    std::optional<std::string> raw;     // sent as it is instead of an HTTP answer

    static FakeResponse json(int status, std::string body) {
        FakeResponse response;
        response.status = status;
        response.body = std::move(body);
        return response;
    }
};

// An HTTP/1.1 server on 127.0.0.1 at a free port; each connection is served on a thread of its own by the
// handler, and every request is recorded. Stops when the value goes.
class FakeHTTPServer {
public:
    using Handler = std::function<FakeResponse(const FakeRequest&)>;

    explicit FakeHTTPServer(Handler handler);
    ~FakeHTTPServer();
    FakeHTTPServer(const FakeHTTPServer&) = delete;
    FakeHTTPServer& operator=(const FakeHTTPServer&) = delete;

    unsigned short port() const { return port_; }
    std::string address(const std::string& path = "") const;

    std::vector<FakeRequest> requests() const;
    std::size_t requestCount() const;

    struct State;

private:
    std::shared_ptr<State> state_;
    unsigned short port_ = 0;
    std::thread acceptor_;
};

// Blocking client calls for tests.
struct FakeReply {
    int status = 0;
    std::string body;
    std::map<std::string, std::string> headers; // names in lower case
};

// A GET of an http address on 127.0.0.1; nothing when the connection is refused or breaks.
std::optional<FakeReply> httpGet(const std::string& address);

// Sends `bytes` to 127.0.0.1:`port` and returns everything read until the peer closes; nothing when the
// connection is refused.
std::optional<std::string> sendRaw(unsigned short port, const std::string& bytes);

// A port on 127.0.0.1 where nothing listens (as far as anything can know).
unsigned short unusedPort();

} // namespace tolmo::testing
