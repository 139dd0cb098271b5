/*
 * Opens a channel, secures it by direct TLS or STARTTLS, starts the client connection on it and
 * learns the server's capabilities. The stages run strictly in that order, because the connection
 * may not touch the channel while the handshake or negotiation still does. Securing is raced
 * against a time-out by withinBound, and the greeting and capabilities share one BoundedWait. A
 * failure in either stage is stored first and acted on after its handler, so that the channel or
 * connection is closed before the error leaves open.
 */
#include "TolmoIMAP/Connection/IMAPPipeline.h"

#include "TolmoIMAP/Connection/IMAPSession.h"
#include "TolmoIMAP/Connection/IMAPStartTLSHandler.h"
#include "TolmoPlatform/Actor.h"
#include "TolmoPlatform/Cancellation.h"
#include "TolmoTransport/BoundedWait.h"
#include "TolmoTransport/StartTLSSwitch.h"
#include "TolmoTransport/TransportTimeout.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/this_coro.hpp>

namespace tolmo::imap {

namespace asio = boost::asio;

namespace {

// Runs `step` on the channel's executor while `timeout` (armed by the step as it makes progress) watches:
// when the server falls silent for the whole bound, the channel is closed and the step fails timedOut.
template <class Step>
asio::awaitable<void> withinBound(NetworkChannel& channel, TransportTimeout& timeout, Step step) {
    // The step and the watcher run as two coroutines, and the first to finish has the other
    // cancelled. The group completes only when both have ended, so the references they capture
    // into this frame stay valid.
    auto executor = co_await asio::this_coro::executor;
    auto stepping = [&]() -> asio::awaitable<void> {
        co_await Actor::runOn(channel.executor(), [&]() -> asio::awaitable<void> { co_await step(); });
    };
    auto watching = [&]() -> asio::awaitable<void> {
        co_await timeout.expiry();
        channel.close();
        throw IMAPConnectionFailure::timedOut();
    };
    auto [order, stepError, watchError] =
        co_await asio::experimental::make_parallel_group(asio::co_spawn(executor, stepping(), asio::deferred),
                                                         asio::co_spawn(executor, watching(), asio::deferred))
            .async_wait(asio::experimental::wait_for_one(), asio::deferred);
    // order[0] is the index of the coroutine that finished first: 0 for the step, 1 for the
    // watcher. With order {1, 0} the watcher's timedOut is thrown and whatever the cancelled step
    // reported is dropped; with {0, 1} the step's own result counts, and a null error means
    // success.
    if (auto error = order[0] == 0 ? stepError : watchError)
        std::rethrow_exception(error);
}

// A failure of TLS itself breaks the connection; ours pass as they are.
std::exception_ptr asConnectionFailure(std::exception_ptr error) {
    // The first matching handler wins, so the named types must stay ahead of std::exception;
    // otherwise one derived from it would be rewritten as broken and lose its kind.
    try {
        std::rethrow_exception(error);
    } catch (const IMAPConnectionFailure&) {
        return error;
    } catch (const IMAPSessionError&) {
        return error;
    } catch (const StartTLSSwitch::Refusal&) {
        return error;
    } catch (const CancellationError&) {
        return error;
    } catch (const std::exception& other) {
        return std::make_exception_ptr(IMAPConnectionFailure::broken(other.what()));
    } catch (...) {
        return error;
    }
}

} // namespace

IMAPPipeline::IMAPPipeline(ChannelOpener opener, TLSClient tls, std::shared_ptr<Clock> clock,
                           CommandTrace trace)
    : opener_(std::move(opener)), tls_(std::move(tls)), clock_(std::move(clock)), trace_(std::move(trace)) {}

asio::awaitable<IMAPPipeline::Opened> IMAPPipeline::open(std::string host, std::uint16_t port,
                                                         TransportSecurity security) const {
    std::shared_ptr<NetworkChannel> channel;
    try {
        channel = co_await opener_.open(host, port, *clock_);
    } catch (const std::exception& error) {
        throw IMAPConnectionFailure::unreachable(error.what());
    }

    // Before the connection starts, only the handshake or the negotiation touches the channel.
    TransportTimeout securing(*clock_, TransportTimeout::bound);
    // Direct TLS spends this one bound on its whole handshake, as nothing here restarts it; the
    // STARTTLS negotiation is handed the time-out so that it can restart it for each phase.
    securing.start();
    std::exception_ptr failure;
    try {
        if (security == TransportSecurity::tls)
            co_await withinBound(*channel, securing,
                                 [&]() -> asio::awaitable<void> { co_await channel->secure(tls_, host); });
        else
            co_await withinBound(*channel, securing, [&]() -> asio::awaitable<void> {
                co_await IMAPStartTLSHandler::negotiate(*channel, tls_, host, securing);
            });
    } catch (...) {
        failure = asConnectionFailure(std::current_exception());
    }
    if (failure) {
        channel->close();
        std::rethrow_exception(failure);
    }

    // The opening must match the way the channel was secured: after STARTTLS the greeting has
    // already been read, and a conversation expecting one would wait for nothing.
    auto connection = IMAPClientConnection::start(channel, clock_,
                                                  security == TransportSecurity::tls
                                                      ? IMAPConversation::Opening::expectsGreeting
                                                      : IMAPConversation::Opening::afterStartTLS,
                                                  {}, trace_);
    // The greeting and the capabilities have one whole bound from here: the connection's own time-out
    // restarts with every response, which a server trickling untagged lines would keep doing for ever.
    std::optional<std::set<std::string>> capabilities;
    bool inTime = co_await BoundedWait::run(TransportTimeout::bound, *clock_, [&]() -> asio::awaitable<void> {
        try {
            capabilities = co_await secure(*connection, security);
        } catch (...) {
            // Stored because the language forbids co_await inside a handler, and closing the
            // connection below has to be awaited.
            failure = std::current_exception();
        }
    });
    // Tested before inTime, so an answer that did arrive is used. An empty set is also a success:
    // only an unset optional means failure.
    if (capabilities)
        co_return Opened{connection, std::move(*capabilities)};
    bool cancelled = co_await isCancelled();
    // From here on failure is set unless the caller was cancelled: a wait that ended in time
    // stored either capabilities or an error, and one that did not gets timedOut. The cancelled
    // test must come first below, because failure may still be null then.
    if (!cancelled && !inTime)
        failure = std::make_exception_ptr(IMAPConnectionFailure::timedOut());
    if (cancelled || isCancellation(failure)) {
        connection.reset(); // the destructor ends the runner and closes the channel
        throw CancellationError{};
    }
    co_await connection->close();
    // The conversation's first recorded failure, such as broken, says more than the error the
    // waiting command saw and replaces it. A recorded closed is passed over so that it cannot
    // hide, say, greetingRefused, and after a time-out the record is not consulted.
    if (auto recorded = connection->conversation().failure();
        inTime && recorded && recorded->kind() != IMAPConnectionFailure::Kind::closed)
        throw *recorded;
    std::rethrow_exception(failure);
}

asio::awaitable<std::set<std::string>> IMAPPipeline::secure(IMAPClientConnection& connection,
                                                            TransportSecurity security) const {
    if (security == TransportSecurity::startTLS)
        co_return co_await IMAPSession::capabilities(connection); // the plain greeting was dropped
    auto greeting = co_await connection.conversation().greeting();
    const auto* status = std::get_if<UntaggedStatus>(&greeting);
    if (!status || status->status != Status::ok)
        throw IMAPSessionError::greetingRefused(errorText(greeting));
    // A greeting such as "* OK [CAPABILITY IMAP4rev1 IDLE] ready" already gives the answer, here
    // {"IDLE", "IMAP4REV1"}, and saves a round trip; without that code the command below asks.
    if (status->text.code)
        if (const auto* code = std::get_if<CapabilityCode>(&*status->text.code))
            co_return capabilityNames(code->names);
    co_return co_await IMAPSession::capabilities(connection);
}

} // namespace tolmo::imap
