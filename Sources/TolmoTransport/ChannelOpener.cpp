/*
 * Connects by racing two coroutines that share one socket: one looks the name up and tries its
 * addresses in turn, the other sleeps for the limit and then closes the socket. The group finishes
 * only when both have ended, which is why they may capture locals of the calling frame by
 * reference. Whichever ended first decides between a channel, a cancellation and an error. An
 * opener that was given a channel returns it without any of this.
 */
#include "TolmoTransport/ChannelOpener.h"

#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/CloseOnExecSockets.h"
#include "TolmoTransport/KeepAlive.h"
#include "TolmoTransport/TransportErrors.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace tolmo {

namespace asio = boost::asio;
using asio::ip::tcp;

ChannelOpener ChannelOpener::network(NameResolver resolver) {
    ChannelOpener opener;
    opener.resolver_ = std::move(resolver);
    return opener;
}

ChannelOpener ChannelOpener::handing(std::shared_ptr<NetworkChannel> channel) {
    ChannelOpener opener;
    opener.given_ = std::move(channel);
    return opener;
}

// Works on a copy, so the original opener keeps its own source. On an opener that hands out a
// channel the source has no effect, as open() returns before it is used.
ChannelOpener ChannelOpener::boundTo(asio::ip::address source) const {
    ChannelOpener opener = *this;
    opener.source_ = source;
    return opener;
}

std::optional<Clock::Duration> ChannelOpener::connectTimeout() const {
    if (given_)
        return std::nullopt;
    return connectLimit;
}

asio::awaitable<std::shared_ptr<NetworkChannel>> ChannelOpener::open(std::string host, std::uint16_t port,
                                                                     Clock& clock) const {
    if (given_)
        co_return given_;
    // The two children run on the caller's executor, one at a time; the channel gets a strand of its own.
    auto executor = co_await asio::this_coro::executor;
    // The socket is created on the strand that later goes to the NetworkChannel, so both share one
    // serialised executor.
    auto strand = asio::make_strand(executor);
    auto socket = std::make_shared<tcp::socket>(strand);
    std::string lastFailure = "no address was found";

    auto connecting = [&]() -> asio::awaitable<void> {
        auto endpoints = co_await lookUpName(host, port, resolver_);
        for (const auto& endpoint : endpoints) {
            boost::system::error_code ignored;
            // Drops the socket left by the previous failed address so that the next can be opened
            // with its own protocol. On the first pass nothing is open.
            socket->close(ignored);
            try {
                openCloseOnExec(*socket, endpoint.protocol());
                // Port 0 lets the system pick the local port. A source of the other address family
                // fails here, which only moves the loop to the next address.
                if (source_)
                    socket->bind(tcp::endpoint(*source_, 0));
                co_await socket->async_connect(endpoint, asio::use_awaitable);
                // A refused keep-alive setting throws the same error type, so that address counts
                // as failed too.
                keepAlive(*socket);
                co_return;
            } catch (const boost::system::system_error& error) {
                // An abort comes from cancellation or the closed socket, not from the server;
                // going on would try further addresses after the race is over.
                if (error.code() == asio::error::operation_aborted)
                    throw;
                lastFailure = error.code().message();
            }
        }
        // Only the last failure is quoted: if the first address is unreachable and the second
        // refuses, the text says refused. An empty list keeps the initial text.
        throw ChannelOpeningError("Could not connect to " + host + " port " + std::to_string(port) + ": " +
                                  lastFailure + ".");
    };
    auto bounding = [&]() -> asio::awaitable<void> {
        co_await clock.sleep(connectLimit);
        boost::system::error_code ignored;
        socket->close(ignored);
    };
    auto [order, connectError, boundError] =
        co_await asio::experimental::make_parallel_group(
            asio::co_spawn(executor, connecting(), asio::deferred),
            asio::co_spawn(executor, bounding(), asio::deferred))
            .async_wait(asio::experimental::wait_for_one(), asio::deferred);
    // Only the first finisher's error is looked at, since the loser normally ends with a
    // cancellation of its own that says nothing about the caller.
    if (isCancellation(order[0] == 0 ? connectError : boundError))
        throw CancellationError{};
    if (order[0] == 1)
        throw ChannelOpeningError("The connection to " + host + " port " + std::to_string(port) +
                                  " was not made within " + std::to_string(connectLimit.count()) +
                                  " seconds.");
    if (connectError)
        std::rethrow_exception(connectError);
    co_return std::make_shared<NetworkChannel>(std::move(*socket), strand);
}

} // namespace tolmo
