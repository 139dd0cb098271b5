#include "TolmoGoogle/LoopbackRedirect.h"

#include "TolmoCommon/Log.h"
#include "TolmoGoogle/PercentEncoding.h"
#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/Promise.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <optional>

namespace tolmo {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using asio::ip::tcp;

namespace {

const Log log{"LoopbackRedirect"};

constexpr std::string_view pageStyle = "font: 15px -apple-system; margin: 4rem; color: #444";

std::string page(std::string_view status, std::string_view text) {
    std::string answer;
    answer += "HTTP/1.1 ";
    answer += status;
    answer += "\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n\r\n";
    answer += "<!doctype html><title>tolmo</title><body style=\"";
    answer += pageStyle;
    answer += "\">";
    answer += text;
    answer += "</body>";
    return answer;
}

const std::string signedInPage = page("200 OK", "You are signed in. You can close this tab and return to tolmo.");
std::string notCompletedPage(std::string_view status) {
    return page(status, "The sign-in did not complete. You can close this tab and try again in tolmo.");
}

// The path of a request target, without its query.
std::string_view pathOf(std::string_view target) { return target.substr(0, target.find('?')); }

} // namespace

struct LoopbackRedirect::State : std::enable_shared_from_this<LoopbackRedirect::State> {
    State(const asio::any_io_executor& executor, std::string expectedState)
        : strand(asio::make_strand(executor)), acceptor(strand), expectedState(std::move(expectedState)) {}

    asio::strand<asio::any_io_executor> strand;
    tcp::acceptor acceptor;
    std::string expectedState;
    Promise<Parameters> answer;
    std::optional<Parameters> foreignAnswer; // the first request with another state or none
    bool stopped = false;

    // On the strand.
    void stop() {
        if (stopped) return;
        stopped = true;
        boost::system::error_code ignored;
        acceptor.close(ignored);
    }

    asio::awaitable<void> acceptLoop() {
        auto self = shared_from_this();
        while (!stopped) {
            boost::system::error_code error;
            tcp::socket socket = co_await acceptor.async_accept(asio::redirect_error(asio::use_awaitable, error));
            if (error) break;
            asio::co_spawn(strand, serve(std::move(socket)), asio::detached);
        }
        answer.fail(std::make_exception_ptr(ListenError::closed()));
    }

    // One request per connection: read its head, decide, answer with a page, close.
    asio::awaitable<void> serve(tcp::socket socket) {
        auto self = shared_from_this();
        boost::beast::tcp_stream stream(std::move(socket));
        stream.expires_after(std::chrono::seconds(30));
        boost::beast::flat_buffer buffer(receiveLimit);
        http::request_parser<http::empty_body> parser;
        parser.header_limit(receiveLimit);
        boost::system::error_code error;
        co_await http::async_read_header(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, error));

        std::string reply;
        if (error == http::error::header_limit || error == http::error::buffer_overflow) {
            reply = notCompletedPage("431 Request Header Fields Too Large");
        } else if (error) {
            reply = notCompletedPage("400 Bad Request");
        } else {
            reply = decide(parser.get().method(), parser.get().target());
        }
        co_await asio::async_write(stream, asio::buffer(reply), asio::redirect_error(asio::use_awaitable, error));
        stream.socket().shutdown(tcp::socket::shutdown_both, error);
        stream.close();
    }

    std::string decide(http::verb method, std::string_view target) {
        if (method != http::verb::get) return notCompletedPage("405 Method Not Allowed");
        if (pathOf(target) != "/") return notCompletedPage("404 Not Found");
        Parameters parameters = queryParameters(target);
        if (parameters.empty()) return notCompletedPage("400 Bad Request");
        auto state = parameters.find("state");
        if (state == parameters.end() || state->second != expectedState) {
            log.warning({"a redirect without this sign-in's state was not taken"});
            if (!foreignAnswer) foreignAnswer = std::move(parameters);
            return notCompletedPage("400 Bad Request");
        }
        bool granted = parameters.count("code") > 0;
        if (answer.resolve(std::move(parameters))) stop();
        return granted ? signedInPage : notCompletedPage("200 OK");
    }
};

std::shared_ptr<LoopbackRedirect> LoopbackRedirect::start(const asio::any_io_executor& executor,
                                                          std::string expectedState) {
    auto state = std::make_shared<State>(executor, std::move(expectedState));
    boost::system::error_code error;
    tcp::endpoint loopback(asio::ip::address_v4::loopback(), 0);
    state->acceptor.open(loopback.protocol(), error);
    if (!error) state->acceptor.bind(loopback, error);
    if (!error) state->acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error) {
        log.warning({"the redirect listener could not start: ", logPublic(error.message())});
        throw ListenError::couldNotListen();
    }
    unsigned short port = state->acceptor.local_endpoint(error).port();
    if (error || port == 0) throw ListenError::couldNotListen();
    asio::co_spawn(state->strand, state->acceptLoop(), asio::detached);
    return std::shared_ptr<LoopbackRedirect>(new LoopbackRedirect(std::move(state), port));
}

LoopbackRedirect::LoopbackRedirect(std::shared_ptr<State> state, unsigned short port)
    : state_(std::move(state)), port_(port), redirectURI_("http://127.0.0.1:" + std::to_string(port)) {}

LoopbackRedirect::~LoopbackRedirect() { cancel(); }

void LoopbackRedirect::cancel() {
    asio::dispatch(state_->strand, [state = state_] {
        state->stop();
        state->answer.fail(std::make_exception_ptr(ListenError::closed()));
    });
}

asio::awaitable<LoopbackRedirect::Parameters> LoopbackRedirect::waitForRedirect(Clock& clock,
                                                                              Clock::Duration limit) {
    using namespace asio::experimental::awaitable_operators;
    auto state = state_;
    std::variant<Parameters, std::monostate> outcome;
    try {
        outcome = co_await (state->answer.value() || clock.sleep(limit));
    } catch (...) {
        cancel();
        throw;
    }
    cancel();
    if (outcome.index() == 0) co_return std::get<0>(std::move(outcome));
    // The time limit passed. The foreign answer is read on the strand that wrote it.
    std::optional<Parameters> foreign = co_await asio::co_spawn(
        state->strand, [state]() -> asio::awaitable<std::optional<Parameters>> { co_return state->foreignAnswer; },
        asio::use_awaitable);
    log.notice({"the sign-in's browser did not answer in time"});
    if (foreign) co_return std::move(*foreign);
    throw ListenError::closed();
}

LoopbackRedirect::Parameters LoopbackRedirect::queryParameters(std::string_view target) {
    Parameters parameters;
    auto mark = target.find('?');
    if (mark == std::string_view::npos) return parameters;
    std::string_view query = target.substr(mark + 1);
    if (auto fragment = query.find('#'); fragment != std::string_view::npos) query = query.substr(0, fragment);
    while (!query.empty()) {
        auto amp = query.find('&');
        std::string_view item = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (item.empty()) continue;
        auto equals = item.find('=');
        auto name = PercentEncoding::decode(item.substr(0, equals));
        auto value = PercentEncoding::decode(equals == std::string_view::npos ? std::string_view()
                                                                              : item.substr(equals + 1));
        if (!name || !value) return {};
        parameters[*name] = *value;
    }
    return parameters;
}

} // namespace tolmo
