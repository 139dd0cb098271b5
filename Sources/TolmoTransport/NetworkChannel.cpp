/*
 * Carries bytes over one socket, directly at first and through a TLS stream layered on the same
 * socket once secure() has succeeded. Reads and writes choose their path by whether that stream
 * exists, so a failed handshake leaves the channel marked as unsecured. Closing is posted to the
 * strand that the socket's other work uses.
 */
#include "TolmoTransport/NetworkChannel.h"

#include "TolmoTransport/TransportErrors.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

namespace tolmo {

namespace asio = boost::asio;

NetworkChannel::NetworkChannel(asio::ip::tcp::socket socket, Strand strand)
    : strand_(std::move(strand)), socket_(std::move(socket)) {}

NetworkChannel::~NetworkChannel() = default;

asio::awaitable<std::size_t> NetworkChannel::readSome(std::span<std::uint8_t> into) {
    auto buffer = asio::buffer(into.data(), into.size());
    if (tls_)
        co_return co_await tls_->async_read_some(buffer, asio::use_awaitable);
    co_return co_await socket_.async_read_some(buffer, asio::use_awaitable);
}

asio::awaitable<void> NetworkChannel::write(std::span<const std::uint8_t> bytes) {
    auto buffer = asio::buffer(bytes.data(), bytes.size());
    if (tls_)
        co_await asio::async_write(*tls_, buffer, asio::use_awaitable);
    else
        co_await asio::async_write(socket_, buffer, asio::use_awaitable);
}

asio::awaitable<void> NetworkChannel::secure(TLSClient tls, std::string serverHostname) {
    // Stored before the stream is built, because the stream uses its context for as long as it
    // lives.
    tlsClient_ = tls;
    auto stream = std::make_unique<TLSStream>(socket_, tlsClient_->context());
    tlsClient_->prepare(stream->native_handle(), serverHostname);
    try {
        co_await stream->async_handshake(asio::ssl::stream_base::client, asio::use_awaitable);
    } catch (const boost::system::system_error& error) {
        // A closed or cancelled connection is rethrown as it is; only other failures are checked
        // for a refused certificate, which gives a clearer error.
        if (!isEndOfStream(error.code()))
            if (auto refusal = TLSClient::certificateRefusal(stream->native_handle(), serverHostname))
                throw TLSSetupError(*refusal);
        throw;
    }
    tls_ = std::move(stream);
}

void NetworkChannel::close() {
    // The captured pointer keeps the channel alive until the strand runs this, so the channel must
    // be owned by a shared_ptr. Called on the strand itself, it runs at once.
    asio::dispatch(strand_, [self = shared_from_this()] {
        boost::system::error_code ignored;
        self->socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        self->socket_.close(ignored);
    });
}

bool isEndOfStream(const boost::system::error_code& code) {
    // A truncated stream is a peer that dropped TCP without TLS's closing message; the last two
    // codes follow from a close on this side.
    return code == asio::error::eof || code == asio::ssl::error::stream_truncated ||
           code == asio::error::operation_aborted || code == asio::error::bad_descriptor;
}

} // namespace tolmo
