/*
 * Carries an SMTP dialogue over a TLS socket, with a time bound on every step. Opening, sending
 * and reading each build a lazy coroutine on the connection and hand it to guarded, which runs it
 * through bounded as a race between the operation and a clock. Whatever goes wrong is stored once
 * in failure and the socket is closed; from then on each guarded call throws that same failure
 * without touching the network. A connection is therefore never reused after an error, a timeout
 * or a cancellation.
 */
#include "TolmoSMTP/NetworkSMTPTransport.h"

#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/CloseOnExecSockets.h"
#include "TolmoPlatform/SystemClock.h"
#include "TolmoSMTP/SMTPReplyReader.h"
#include "TolmoSMTP/SubmissionServer.h"
#include "TolmoTransport/KeepAlive.h"
#include "TolmoTransport/NetworkChannel.h"
#include "TolmoTransport/TLSClient.h"

#include <algorithm>
#include <array>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

namespace tolmo {
namespace {

namespace asio = boost::asio;
namespace ssl = asio::ssl;
using asio::ip::tcp;

// A large message is written in pieces so that the time bound measures progress, not the whole upload.
constexpr std::size_t writePieceBytes = 64 * 1024;

TLSClient tlsClientFor(const NetworkSMTPTransport::Options& options) {
    return options.trustAnchors ? TLSClient::trusting(*options.trustAnchors) : TLSClient::system();
}

} // namespace

// The stream is built from the context that tls owns, so tls has to stay declared before it:
// members are initialised in this order and destroyed in reverse.
struct NetworkSMTPTransport::Connection {
    Connection(asio::any_io_executor executor, const Options& options)
        : tls(tlsClientFor(options)), stream(executor, tls.context()),
          clock(options.clock ? options.clock : std::make_shared<SystemClock>()),
          nameResolver(options.nameResolver) {}

    TLSClient tls;
    ssl::stream<tcp::socket> stream;
    std::shared_ptr<Clock> clock;
    NameResolver nameResolver;
    SMTPReplyReader reader;
    std::array<char, 64 * 1024> readBuffer;
    std::optional<SMTPTransportError> failure;

    asio::awaitable<void> connect(const std::string& host, std::uint16_t port);
    asio::awaitable<void> write(std::span<const std::uint8_t> bytes);
    asio::awaitable<void> read(SMTPReply& reply);

    asio::awaitable<void> bounded(asio::awaitable<void> operation);
    asio::awaitable<void> finishing(asio::awaitable<void> operation, bool& finished);
    asio::awaitable<void> watching(const bool& finished);
    asio::awaitable<void> guarded(asio::awaitable<void> operation, std::string_view failureLead);

    // Only the first failure is kept; later calls merely close the socket again, with the error
    // code swallowed. The TCP socket is closed directly, without a TLS shutdown exchange, which
    // would mean waiting for the peer.
    void end(SMTPTransportError error) noexcept {
        if (!failure)
            failure = std::move(error);
        boost::system::error_code ignored;
        stream.lowest_layer().close(ignored);
    }
};

asio::awaitable<void> NetworkSMTPTransport::Connection::connect(const std::string& host, std::uint16_t port) {
    if (host.empty())
        throw SMTPTransportError::failed("No mail server host name was given.");
    // Abandoned, not awaited, when the bound fires during a lookup that hangs.
    auto endpoints = co_await lookUpName(host, port, nameResolver);
    co_await connectCloseOnExec(stream.next_layer(), endpoints);
    keepAlive(stream.next_layer());

    SSL* session = stream.native_handle();
    tls.prepare(session, host);
    try {
        co_await stream.async_handshake(ssl::stream_base::client, asio::use_awaitable);
    } catch (const boost::system::system_error& error) {
        // A certificate reason is looked for only when the peer did not simply hang up. Without
        // one, the original error goes on to guarded, which words it.
        if (!isEndOfStream(error.code()))
            if (auto refusal = TLSClient::certificateRefusal(session, host))
                throw SMTPTransportError::failed(*refusal);
        throw;
    }
}

asio::awaitable<void> NetworkSMTPTransport::Connection::write(std::span<const std::uint8_t> bytes) {
    co_await asio::async_write(stream, asio::buffer(bytes.data(), bytes.size()), asio::use_awaitable);
}

asio::awaitable<void> NetworkSMTPTransport::Connection::read(SMTPReply& reply) {
    for (;;) {
        // The reader is asked before the socket because one read can bring in more than one reply.
        // Reading first would wait for bytes the server has no reason to send while a complete
        // reply sits in the reader.
        if (auto complete = reader.nextReply()) {
            reply = std::move(*complete);
            co_return;
        }
        auto count = co_await stream.async_read_some(asio::buffer(readBuffer), asio::use_awaitable);
        reader.append(std::string_view(readBuffer.data(), count));
    }
}

// Races the operation against the time bound. Whichever way the watch ends first, by the bound or by the
// caller's cancellation, it closes the socket, which ends the operation whatever it was waiting on.
asio::awaitable<void> NetworkSMTPTransport::Connection::bounded(asio::awaitable<void> operation) {
    auto executor = co_await asio::this_coro::executor;
    // Both racing coroutines hold a reference to this flag. That is sound because the group
    // completes only after both have ended, the loser having been cancelled. The flag is a plain
    // bool, so the executor must not run the two at the same time.
    bool finished = false;
    auto [order, operationError, watchError] =
        co_await asio::experimental::make_parallel_group(
            asio::co_spawn(executor, finishing(std::move(operation), finished), asio::deferred),
            asio::co_spawn(executor, watching(finished), asio::deferred))
            .async_wait(asio::experimental::wait_for_one(), asio::deferred);
    // order lists the operations by when they completed: index 0 is the operation itself, 1 the
    // watch.
    if (order[0] == 0) {
        if (operationError)
            std::rethrow_exception(operationError);
        co_return;
    }
    std::rethrow_exception(watchError);
}

asio::awaitable<void> NetworkSMTPTransport::Connection::finishing(asio::awaitable<void> operation,
                                                                  bool& finished) {
    try {
        co_await std::move(operation);
    } catch (...) {
        // Set on failure as well as success, so that the watch, once cancelled by the group, can
        // tell a decided race from a caller's cancellation and leaves the socket alone.
        finished = true;
        throw;
    }
    finished = true;
}

asio::awaitable<void> NetworkSMTPTransport::Connection::watching(const bool& finished) {
    std::exception_ptr interruption;
    try {
        co_await clock->sleep(smtpTimeBound);
    } catch (...) {
        interruption = std::current_exception();
    }
    if (finished)
        co_return; // the operation's own outcome stands
    // The sleep was cut short while the operation was still running, so the cancellation came from
    // outside the race.
    if (interruption) {
        end(SMTPTransportError::closed());
        throw CancellationError{};
    }
    end(SMTPTransportError::timedOut());
    throw SMTPTransportError::timedOut();
}

// Runs one bounded operation and turns whatever ends it into the transport's one failure. A cancelled caller
// gets its cancellation, never a failure.
asio::awaitable<void> NetworkSMTPTransport::Connection::guarded(asio::awaitable<void> operation,
                                                                std::string_view failureLead) {
    // The operation passed in has not started yet, as an awaitable runs only when awaited, so it
    // is dropped here without any input or output.
    if (failure)
        throw *failure;
    std::exception_ptr error;
    try {
        co_await bounded(std::move(operation));
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    // No co_await from here on: in a cancelled coroutine it would throw.
    if (isCancellation(error)) {
        // Needed even though the watch closes the socket too: a cancelled operation may finish
        // first, and then the watch does nothing.
        end(SMTPTransportError::closed());
        throw CancellationError{};
    }
    try {
        std::rethrow_exception(error);
    } catch (const SMTPTransportError& transportError) {
        end(transportError);
    } catch (const Error& ownError) {
        end(SMTPTransportError::failed(ownError.userMessage())); // a whole sentence already
    } catch (const boost::system::system_error& systemError) {
        end(isEndOfStream(systemError.code())
                ? SMTPTransportError::closed()
                : SMTPTransportError::failed(std::string(failureLead) + systemError.code().message() + "."));
    } catch (const std::exception& other) {
        // The lead ends with a colon and a space, giving for example "The connection to the mail
        // server failed: Broken pipe." This handler stays last, since a system_error is a
        // std::exception too.
        end(SMTPTransportError::failed(std::string(failureLead) + other.what() + "."));
    }
    // Throws the stored failure, not the one just sorted: if the watch already recorded a timeout,
    // that is what the caller sees.
    throw *failure;
}

asio::awaitable<std::unique_ptr<NetworkSMTPTransport>>
NetworkSMTPTransport::open(std::string host, std::uint16_t port, Options options) {
    if (port == 0)
        port = SubmissionServer::port; // no connection can be made to port 0
    std::unique_ptr<Connection> connection;
    try {
        // Held on the heap so that its address stays the same when the transport takes it over.
        // Loading the trust anchors can throw here, before there is a connection whose guarded
        // could translate the error.
        connection = std::make_unique<Connection>(co_await asio::this_coro::executor, options);
    } catch (const boost::system::system_error& error) {
        throw SMTPTransportError::failed(
            "The trusted certificates could not be loaded: " + error.code().message() + ".");
    }
    co_await connection->guarded(connection->connect(host, port),
                                 "Could not connect to " + host + " port " + std::to_string(port) + ": ");
    co_return std::unique_ptr<NetworkSMTPTransport>(new NetworkSMTPTransport(std::move(connection)));
}

NetworkSMTPTransport::NetworkSMTPTransport(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

NetworkSMTPTransport::~NetworkSMTPTransport() {
    close();
}

// The line is taken by value, so its bytes live in this coroutine's frame until they are written.
// An empty line sends just CR LF.
asio::awaitable<void> NetworkSMTPTransport::sendLine(std::string line) {
    line += "\r\n";
    co_await sendBytes(std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
}

asio::awaitable<void> NetworkSMTPTransport::sendBytes(std::span<const std::uint8_t> bytes) {
    // 150,000 bytes go out as 65,536, 65,536 and 18,928, each with a fresh time bound. Empty input
    // still makes one pass, so an earlier failure is reported.
    do {
        auto piece = bytes.first(std::min(bytes.size(), writePieceBytes));
        co_await connection_->guarded(connection_->write(piece),
                                      "The connection to the mail server failed: ");
        bytes = bytes.subspan(piece.size());
    } while (!bytes.empty());
}

asio::awaitable<SMTPReply> NetworkSMTPTransport::readReply() {
    SMTPReply reply;
    co_await connection_->guarded(connection_->read(reply), "The connection to the mail server failed: ");
    co_return reply;
}

// Counts as a failure: later operations throw closed, unless an earlier error is already stored.
void NetworkSMTPTransport::close() noexcept {
    connection_->end(SMTPTransportError::closed());
}

} // namespace tolmo
