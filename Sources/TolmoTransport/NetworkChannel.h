#pragma once

// One TCP connection to a server, plain or with TLS, that can take TLS on in the middle (STARTTLS). All of
// its work runs on its own strand: reads, writes and the handshake are awaited from coroutines on
// executor(); close() may be asked from any thread and ends whatever waits on the channel.

#include "TolmoTransport/TLSClient.h"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace boost::asio::ssl {
template <typename Stream> class stream;
}

namespace tolmo {

class NetworkChannel : public std::enable_shared_from_this<NetworkChannel> {
public:
    using Strand = boost::asio::strand<boost::asio::any_io_executor>;

    NetworkChannel(boost::asio::ip::tcp::socket socket, Strand strand);
    ~NetworkChannel();

    const Strand& executor() const { return strand_; }
    boost::asio::ip::tcp::socket& socket() { return socket_; }
    bool isSecured() const { return tls_ != nullptr; }

    // Some bytes, at least one; throws boost::system::system_error at the end of the stream (eof) or on a
    // failure.
    boost::asio::awaitable<std::size_t> readSome(std::span<std::uint8_t> into);
    boost::asio::awaitable<void> write(std::span<const std::uint8_t> bytes);

    // Puts TLS on the connection: every byte from now on in either direction goes through it. Throws
    // TLSSetupError when the server's certificate is refused, boost::system::system_error for other
    // handshake failures.
    boost::asio::awaitable<void> secure(TLSClient tls, std::string serverHostname);

    // Closes both directions without waiting; harmless when already closed.
    void close();

private:
    using TLSStream = boost::asio::ssl::stream<boost::asio::ip::tcp::socket&>;

    Strand strand_;
    boost::asio::ip::tcp::socket socket_;
    std::optional<TLSClient> tlsClient_; // keeps the context alive while the stream uses it
    std::unique_ptr<TLSStream> tls_;
};

// Whether an error ends the stream in the ordinary way (the server closed it, or we did) rather than
// breaking it.
bool isEndOfStream(const boost::system::error_code& code);

} // namespace tolmo
