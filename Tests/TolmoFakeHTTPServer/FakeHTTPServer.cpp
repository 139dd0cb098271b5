/*
 * Runs a small blocking HTTP server on loopback with Boost.Asio and Beast, along with client calls
 * to reach it. One thread accepts connections and gives each a thread that reads a single request,
 * records it, asks the handler, writes the answer and closes. The threads share ownership of the
 * state, whose mutex guards the record, the thread list and the stop flag. Shutdown depends on its
 * order: set the flag, wake the accept, join the acceptor, then join the connections.
 */
#include "TolmoFakeHTTPServer/FakeHTTPServer.h"

#include "TolmoShared/ASCIICase.h"
#include "TolmoShared/PercentEncoding.h"

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <cctype>

namespace tolmo::testing {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using asio::ip::tcp;

namespace {

// A socket connected to the port on loopback; nothing when no one listens there.
std::optional<tcp::socket> connectedToLoopback(asio::io_context& context, unsigned short port) {
    tcp::socket socket(context);
    boost::system::error_code error;
    socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port), error);
    if (error)
        return std::nullopt;
    return socket;
}

} // namespace

std::string FakeRequest::header(const std::string& lowerCaseName) const {
    // The lookup is exact, so the name must be given in lower case. A missing header and an empty
    // one look the same to the caller.
    auto found = headers.find(lowerCaseName);
    return found == headers.end() ? std::string() : found->second;
}

std::map<std::string, std::string> FakeRequest::query() const {
    std::map<std::string, std::string> items;
    const auto mark = target.find('?');
    if (mark == std::string::npos)
        return items;
    std::string_view rest = std::string_view(target).substr(mark + 1);
    while (!rest.empty()) {
        const auto amp = rest.find('&');
        const auto item = rest.substr(0, amp);
        const auto equals = item.find('=');
        // "/a?x=1&y&z=b%20c" gives x as "1", y as empty and z as "b c". A value that cannot be
        // decoded also becomes empty.
        items[std::string(item.substr(0, equals))] =
            equals == std::string_view::npos ? "" : PercentEncoding::decode(item.substr(equals + 1)).value_or("");
        // The npos case is needed: npos + 1 wraps to 0, which would start the same item over and
        // never end the loop.
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    }
    return items;
}

struct FakeHTTPServer::State {
    // Declared before the acceptor, which is built from it and must be destroyed first.
    asio::io_context context;
    tcp::acceptor acceptor{context};
    Handler handler;
    mutable std::mutex mutex;
    std::vector<FakeRequest> requests;
    std::vector<std::thread> connections;
    bool stopping = false;

    void serve(tcp::socket socket) {
        boost::system::error_code error;
        boost::beast::flat_buffer buffer;
        http::request<http::string_body> request;
        http::read(socket, buffer, request, error);
        // A request that cannot be read is neither recorded nor answered; the socket closes as it
        // goes out of scope.
        if (error)
            return;
        FakeRequest fake;
        fake.method = std::string(request.method_string());
        fake.target = std::string(request.target());
        for (const auto& field : request)
            fake.headers[ASCIICase::lowercased(std::string(field.name_string()))] =
                std::string(field.value());
        fake.body = request.body();
        {
            // Recorded before the handler runs, so a test sees the request even if its answer is
            // delayed or dropped. The lock ends with this block, so handlers can run at the same
            // time on several threads and must guard their own state.
            std::lock_guard lock(mutex);
            requests.push_back(fake);
        }
        FakeResponse answer = handler(fake);
        // Holds up only this connection, though the server's destructor waits for it too.
        if (answer.delay.count() > 0)
            std::this_thread::sleep_for(answer.delay);
        if (answer.dropConnection) {
            socket.close(error);
            return;
        }
        if (answer.raw) {
            asio::write(socket, asio::buffer(*answer.raw), error);
        } else {
            http::response<http::string_body> response{static_cast<http::status>(answer.status), 11};
            response.set(http::field::content_type, answer.contentType);
            // set replaces a field of the same name, so a Content-Type among the headers overrides
            // the one above.
            for (const auto& [name, value] : answer.headers)
                response.set(name, value);
            response.body() = answer.body;
            response.keep_alive(false);
            // Derives Content-Length from the body, so it has to follow the assignment of the
            // body.
            response.prepare_payload();
            http::write(socket, response, error);
        }
        socket.shutdown(tcp::socket::shutdown_both, error);
        socket.close(error);
    }
};

FakeHTTPServer::FakeHTTPServer(Handler handler) : state_(std::make_shared<State>()) {
    state_->handler = std::move(handler);
    // Port 0 lets the system choose a free port, which can be read back only after bind. Listening
    // starts before the constructor returns, so a client can connect at once.
    tcp::endpoint loopback(asio::ip::address_v4::loopback(), 0);
    state_->acceptor.open(loopback.protocol());
    state_->acceptor.bind(loopback);
    state_->acceptor.listen();
    port_ = state_->acceptor.local_endpoint().port();
    acceptor_ = std::thread([state = state_] {
        for (;;) {
            boost::system::error_code error;
            tcp::socket socket(state->context);
            state->acceptor.accept(socket, error);
            // The flag is checked and the thread added under one lock, so no connection is added
            // once stopping is set. A failed accept ends the loop as well.
            std::lock_guard lock(state->mutex);
            if (error || state->stopping)
                return;
            state->connections.emplace_back(
                [state, socket = std::make_shared<tcp::socket>(std::move(socket))]() mutable {
                    state->serve(std::move(*socket));
                });
        }
    });
}

FakeHTTPServer::~FakeHTTPServer() {
    {
        std::lock_guard lock(state_->mutex);
        // Must be set before the wake-up connection, or the loop would serve that one as a client
        // and block in accept again.
        state_->stopping = true;
    }
    // Wakes the blocking accept with a connection of our own.
    {
        boost::system::error_code error;
        asio::io_context context;
        tcp::socket poke(context);
        poke.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port_), error);
    }
    acceptor_.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(state_->mutex);
        // The acceptor has ended, so the list can no longer grow. It is swapped out and joined
        // without the lock because serve takes the same mutex to record its request; joining under
        // it could deadlock.
        connections.swap(state_->connections);
    }
    for (auto& connection : connections)
        connection.join();
}

std::string FakeHTTPServer::address(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<FakeRequest> FakeHTTPServer::requests() const {
    // Returns a copy made under the lock, so the caller can walk it while further requests arrive.
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

std::size_t FakeHTTPServer::requestCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests.size();
}

std::optional<FakeReply> httpGet(const std::string& address) {
    const std::string prefix = "http://127.0.0.1:";
    if (address.rfind(prefix, 0) != 0)
        return std::nullopt;
    std::size_t portEnd = address.find_first_not_of("0123456789", prefix.size());
    unsigned short port =
        static_cast<unsigned short>(std::stoi(address.substr(prefix.size(), portEnd - prefix.size())));
    std::string target = portEnd == std::string::npos ? "/" : address.substr(portEnd);
    // Turns an address with a query but no path, such as one ending in "?b=1", into the target
    // "/?b=1".
    if (target.empty() || target[0] != '/')
        target = "/" + target;

    asio::io_context context;
    auto socket = connectedToLoopback(context, port);
    if (!socket)
        return std::nullopt;
    boost::system::error_code error;
    http::request<http::empty_body> request{http::verb::get, target, 11};
    request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    http::write(*socket, request, error);
    if (error)
        return std::nullopt;
    boost::beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(*socket, buffer, response, error);
    if (error && error != http::error::end_of_stream)
        return std::nullopt;
    FakeReply reply;
    reply.status = static_cast<int>(response.result_int());
    reply.body = response.body();
    for (const auto& field : response)
        reply.headers[ASCIICase::lowercased(std::string(field.name_string()))] = std::string(field.value());
    return reply;
}

std::optional<std::string> sendRaw(unsigned short port, const std::string& bytes) {
    asio::io_context context;
    auto socket = connectedToLoopback(context, port);
    if (!socket)
        return std::nullopt;
    boost::system::error_code error;
    asio::write(*socket, asio::buffer(bytes), error);
    std::string reply;
    char chunk[4096];
    for (;;) {
        std::size_t n = socket->read_some(asio::buffer(chunk), error);
        // Appended before the error is checked, so nothing read is lost. The peer's close is
        // itself reported as an error and is the normal way out; a peer that keeps the connection
        // open keeps this call waiting.
        reply.append(chunk, n);
        if (error)
            break;
    }
    return reply;
}

unsigned short unusedPort() {
    asio::io_context context;
    // The system picks a free port, and the acceptor gives it up on return, so another process may
    // take it afterwards.
    tcp::acceptor acceptor(context, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    return acceptor.local_endpoint().port();
}

} // namespace tolmo::testing
