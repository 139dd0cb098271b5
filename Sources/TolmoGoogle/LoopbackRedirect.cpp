#include "TolmoGoogle/LoopbackRedirect.h"

#include "TolmoCommon/Log.h"
#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/CloseOnExecSockets.h"
#include "TolmoPlatform/Promise.h"
#include "TolmoShared/PercentEncoding.h"

#include <algorithm>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <list>
#include <optional>

namespace tolmo {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using asio::ip::tcp;

namespace {

const Log log{"LoopbackRedirect"};

constexpr std::string_view pageStyle = "font: 15px -apple-system; margin: 4rem; color: #444";

// Builds a whole response. It carries no Content-Length, so the browser knows the body has ended
// when serve closes the connection. Neither argument is escaped, so callers pass fixed text.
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

const std::string signedInPage =
    page("200 OK", "You are signed in. You can close this tab and return to tolmo.");
std::string notCompletedPage(std::string_view status) {
    return page(status, "The sign-in did not complete. You can close this tab and try again in tolmo.");
}

// The path of a request target, without its query.
std::string_view pathOf(std::string_view target) {
    // Without a "?" find gives npos and substr keeps the whole target: "/?code=b" gives "/", and
    // "/favicon.ico" stays as it is.
    return target.substr(0, target.find('?'));
}

} // namespace

// Shared by the accept loop, the connections, the timer and the public object, and kept alive by
// whichever finishes last.
struct LoopbackRedirect::State : std::enable_shared_from_this<LoopbackRedirect::State> {
    State(const asio::any_io_executor& executor, std::string expectedState)
        : strand(asio::make_strand(executor)), acceptor(strand), expectedState(std::move(expectedState)) {}

    struct Connection {
        explicit Connection(tcp::socket socket) : stream(std::move(socket)) {}
        boost::beast::tcp_stream stream;
        bool waiting = true; // for its request head
    };

    // Declared before the acceptor, which is constructed from it.
    asio::strand<asio::any_io_executor> strand;
    tcp::acceptor acceptor;
    std::string expectedState;
    // Settled by serve with the accepted parameters, or by timeUp, cancel or the end of
    // acceptLoop.
    Promise<Parameters> answer;
    std::optional<Parameters> foreignAnswer; // the first request with another state or none
    std::list<std::shared_ptr<Connection>> connections; // oldest first
    // Set once and never cleared; it tells acceptLoop that a failed accept was caused by closing
    // the port.
    bool stopped = false;
    // Set in decide before the page is written, while the promise is settled after it. In between,
    // this flag keeps acceptLoop from failing the promise.
    bool answered = false;

    // On the strand: the browser did not answer in time. A request with another state, if one came, is
    // handed over so the sign-in can report the mismatch.
    void timeUp() {
        log.notice({"the sign-in's browser did not answer in time"});
        // Stopping first means no later request can be taken. The foreign answer is then offered
        // before the failure, so that it reaches the promise first.
        stop();
        if (foreignAnswer)
            answer.resolve(*foreignAnswer);
        answer.fail(std::make_exception_ptr(ListenError::closed()));
    }

    // On the strand. Connections still waiting for a request go too; one being answered finishes.
    void stop() {
        if (stopped)
            return;
        stopped = true;
        boost::system::error_code ignored;
        // Closing the acceptor ends a pending accept with an error, which wakes acceptLoop so that
        // it can leave.
        acceptor.close(ignored);
        while (closeOldestWaiting()) {
        }
    }

    // Closes one connection that has not yet delivered its head and reports whether there was one.
    // Its serve coroutine still holds the connection; the pending read ends with an error and the
    // coroutine runs to its end.
    bool closeOldestWaiting() {
        auto oldest = std::find_if(connections.begin(), connections.end(),
                                   [](const auto& connection) { return connection->waiting; });
        if (oldest == connections.end())
            return false;
        (*oldest)->stream.close();
        connections.erase(oldest);
        return true;
    }

    // Does nothing when closeOldestWaiting has already taken the connection off the list.
    void forget(const std::shared_ptr<Connection>& connection) { connections.remove(connection); }

    asio::awaitable<void> acceptLoop() {
        auto self = shared_from_this();
        while (!stopped) {
            // Optional because the accept throws on failure and leaves no socket to hold.
            std::optional<tcp::socket> socket;
            boost::system::error_code error;
            try {
                socket.emplace(co_await acceptCloseOnExec(acceptor));
            } catch (const boost::system::system_error& failure) {
                // The code is carried out of the handler because co_await is not allowed inside a
                // catch block, and the recovery below may have to wait.
                error = failure.code();
            }
            if (error) {
                // A stop or any error other than a shortage ends the loop. A shortage can pass
                // once a connection closes, so it is retried.
                if (stopped || !isShortOfResources(error))
                    break;
                // Out of descriptors: give up the oldest idle connection, or wait for others to close.
                log.warning({"the redirect listener is short of resources: ", logPublic(error.message())});
                // The pause keeps the loop from spinning while the accept fails again at once. It
                // is needed only when no waiting connection could be closed.
                if (!closeOldestWaiting())
                    co_await asio::steady_timer(strand, std::chrono::milliseconds(50))
                        .async_wait(asio::redirect_error(asio::use_awaitable, error));
                continue;
            }
            // With 32 connections held, the oldest waiting one makes room for the new one. If all
            // of them are being answered, none is closed and the list grows past the limit until
            // they finish.
            if (connections.size() >= connectionLimit)
                closeOldestWaiting();
            auto connection = std::make_shared<Connection>(std::move(*socket));
            connections.push_back(connection);
            asio::co_spawn(strand, serve(connection), asio::detached);
        }
        // Once answered, the answer is on its way to the waiter; otherwise nothing more can come.
        if (!answered)
            answer.fail(std::make_exception_ptr(ListenError::closed()));
    }

    static bool isShortOfResources(const boost::system::error_code& error) {
        return error == boost::system::errc::too_many_files_open ||
               error == boost::system::errc::too_many_files_open_in_system ||
               error == boost::system::errc::no_buffer_space ||
               error == boost::system::errc::not_enough_memory;
    }

    // One request per connection: read its head, decide, answer with a page, close.
    asio::awaitable<void> serve(std::shared_ptr<Connection> connection) {
        // Keeps State alive while this detached coroutine runs, even if the public object is gone.
        auto self = shared_from_this();
        auto& stream = connection->stream;
        // One deadline covers both reading the head and writing the page, so a silent client
        // cannot hold its connection longer than that.
        stream.expires_after(std::chrono::seconds(30));
        // The buffer and the parser both carry the limit, and either may report the overrun first;
        // both errors lead to the 431 page below.
        boost::beast::flat_buffer buffer(receiveLimit);
        http::request_parser<http::empty_body> parser;
        parser.header_limit(receiveLimit);
        boost::system::error_code error;
        co_await http::async_read_header(stream, buffer, parser,
                                         asio::redirect_error(asio::use_awaitable, error));
        // Must come before decide: accepting the request calls stop, which closes the connections
        // still waiting, and this one has yet to send its page.
        connection->waiting = false;

        Decision decision;
        if (error == http::error::header_limit || error == http::error::buffer_overflow) {
            decision.reply = notCompletedPage("431 Request Header Fields Too Large");
        } else if (error) {
            decision.reply = notCompletedPage("400 Bad Request");
        } else {
            decision = decide(parser.get().method(), parser.get().target());
        }
        // The reply is held in the coroutine's frame, so its bytes stay valid until the write
        // ends. A failed write is ignored, and an accepted answer is still handed over.
        co_await asio::async_write(stream, asio::buffer(decision.reply),
                                   asio::redirect_error(asio::use_awaitable, error));
        stream.socket().shutdown(tcp::socket::shutdown_both, error);
        stream.close();
        forget(connection);
        // Handed over only once the browser has its page.
        if (decision.answer)
            answer.resolve(std::move(*decision.answer));
    }

    struct Decision {
        std::string reply;
        std::optional<Parameters> answer;
    };

    // Chooses the page for a request and, for the accepted one, the parameters to hand over. The
    // checks run from method to path, query and state, so a browser's request for "/favicon.ico"
    // gets a 404 and is never remembered as a foreign answer.
    Decision decide(http::verb method, std::string_view target) {
        if (method != http::verb::get)
            return {notCompletedPage("405 Method Not Allowed"), std::nullopt};
        if (pathOf(target) != "/")
            return {notCompletedPage("404 Not Found"), std::nullopt};
        Parameters parameters = queryParameters(target);
        if (parameters.empty())
            return {notCompletedPage("400 Bad Request"), std::nullopt};
        auto state = parameters.find("state");
        if (state == parameters.end() || state->second != expectedState) {
            log.warning({"a redirect without this sign-in's state was not taken"});
            // Only the first mismatch is kept for timeUp; later ones do not replace it. The wait
            // goes on, so a stray request cannot end the sign-in.
            if (!foreignAnswer)
                foreignAnswer = std::move(parameters);
            return {notCompletedPage("400 Bad Request"), std::nullopt};
        }
        // A request whose head had already arrived when another was accepted can still get here;
        // it is refused so that one request alone supplies the answer.
        if (answered)
            return {notCompletedPage("409 Conflict"), std::nullopt};
        // The port closes at once, so no later request reaches it.
        answered = true;
        stop();
        // A matching state without a code, such as a refusal by the user, is also an answer: the
        // browser is told the sign-in did not complete, but the parameters are handed over.
        bool granted = parameters.count("code") > 0;
        return {granted ? signedInPage : notCompletedPage("200 OK"), std::move(parameters)};
    }
};

std::shared_ptr<LoopbackRedirect> LoopbackRedirect::start(const asio::any_io_executor& executor,
                                                          std::string expectedState) {
    auto state = std::make_shared<State>(executor, std::move(expectedState));
    boost::system::error_code error;
    // Port 0 lets the system pick a free port, and the loopback address keeps other machines from
    // connecting.
    tcp::endpoint loopback(asio::ip::address_v4::loopback(), 0);
    try {
        // This call reports failure by throwing, while bind and listen fill in an error code. Both
        // end in the same variable, so each later step is skipped after a failure.
        openCloseOnExec(state->acceptor, loopback.protocol());
    } catch (const boost::system::system_error& failure) {
        error = failure.code();
    }
    if (!error)
        state->acceptor.bind(loopback, error);
    if (!error)
        state->acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error) {
        log.warning({"the redirect listener could not start: ", logPublic(error.message())});
        throw ListenError::couldNotListen();
    }
    // The port is known only after bind, and the redirect address is built from it. A browser that
    // connects before acceptLoop runs waits in the listen queue.
    unsigned short port = state->acceptor.local_endpoint(error).port();
    if (error || port == 0)
        throw ListenError::couldNotListen();
    asio::co_spawn(state->strand, state->acceptLoop(), asio::detached);
    // The constructor is private, so make_shared cannot reach it.
    return std::shared_ptr<LoopbackRedirect>(new LoopbackRedirect(std::move(state), port));
}

LoopbackRedirect::LoopbackRedirect(std::shared_ptr<State> state, unsigned short port)
    : state_(std::move(state)), port_(port), redirectURI_("http://127.0.0.1:" + std::to_string(port)) {}

LoopbackRedirect::~LoopbackRedirect() {
    cancel();
}

void LoopbackRedirect::cancel() {
    // The handler captures State and not this, because the destructor calls cancel and the handler
    // may run after the object is gone.
    asio::dispatch(state_->strand, [state = state_] {
        state->stop();
        state->answer.fail(std::make_exception_ptr(ListenError::closed()));
    });
}

asio::awaitable<LoopbackRedirect::Parameters> LoopbackRedirect::waitForRedirect(Clock& clock,
                                                                                Clock::Duration limit) {
    // Starts the timer beside the wait, and whichever settles the promise first decides the
    // result. The clock is captured by reference and must outlive the sleep.
    auto state = state_;
    auto stopTimer = std::make_shared<asio::cancellation_signal>();
    asio::co_spawn(
        state->strand,
        // The signal lives as long as the sleep it is bound to.
        [state, &clock, limit, stopTimer]() -> asio::awaitable<void> {
            co_await clock.sleep(limit);
            state->timeUp();
        },
        asio::bind_cancellation_slot(stopTimer->slot(), asio::detached));
    // Used on success and failure alike, to close the port and end the sleep. The signal is
    // emitted on the strand because it is not thread-safe and its slot is used there. The lambda
    // uses this, so the object must live until the wait ends.
    auto stop = [this, state, stopTimer] {
        cancel();
        asio::dispatch(state->strand, [stopTimer] { stopTimer->emit(asio::cancellation_type::terminal); });
    };
    Parameters parameters;
    try {
        parameters = co_await state->answer.value();
    } catch (...) {
        stop();
        throw;
    }
    stop();
    co_return parameters;
}

// Splits at "&" and "=" before decoding, so an escaped separator stays part of its value:
// "/?a=1%262&b" gives a = "1&2" and b = "".
LoopbackRedirect::Parameters LoopbackRedirect::queryParameters(std::string_view target) {
    Parameters parameters;
    auto mark = target.find('?');
    if (mark == std::string_view::npos)
        return parameters;
    std::string_view query = target.substr(mark + 1);
    if (auto fragment = query.find('#'); fragment != std::string_view::npos)
        query = query.substr(0, fragment);
    while (!query.empty()) {
        auto amp = query.find('&');
        std::string_view item = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        // Empty items, as in "a=1&&b=2", are skipped.
        if (item.empty())
            continue;
        // Only the first "=" separates, so "a=b=c" gives the value "b=c".
        auto equals = item.find('=');
        auto name = PercentEncoding::decode(item.substr(0, equals));
        auto value = PercentEncoding::decode(equals == std::string_view::npos ? std::string_view()
                                                                              : item.substr(equals + 1));
        // One malformed escape discards the pairs already read, so a caller never sees part of a
        // query.
        if (!name || !value)
            return {};
        parameters[*name] = *value;
    }
    return parameters;
}

} // namespace tolmo
