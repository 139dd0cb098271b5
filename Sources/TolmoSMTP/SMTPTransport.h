#pragma once

#include "TolmoSMTP/SMTPReply.h"

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <span>
#include <string>

namespace tolmo {

// The line transport the submission dialogue speaks over. One caller at a time: operations must not overlap.
class SMTPTransport {
public:
    virtual ~SMTPTransport() = default;

    // Writes the line followed by CR LF.
    virtual boost::asio::awaitable<void> sendLine(std::string line) = 0;
    // Writes the bytes unchanged; they must stay alive until the operation ends.
    virtual boost::asio::awaitable<void> sendBytes(std::span<const std::uint8_t> bytes) = 0;
    virtual boost::asio::awaitable<SMTPReply> readReply() = 0;
    // Ends the connection at once; later operations fail. Safe to call more than once.
    virtual void close() noexcept = 0;
};

} // namespace tolmo
