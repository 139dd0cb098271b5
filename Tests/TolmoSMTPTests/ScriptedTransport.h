#pragma once

#include "TolmoSMTP/SMTPTransport.h"

#include <string>
#include <vector>

namespace tolmo::testing {

// An in-memory transport that plays the server's side of a conversation and records the whole exchange in the
// script's own notation, so a test compares what happened with what it expected in one look:
//   "S: 250 ok"    a line the server sends (CR LF added)
//   "C: EHLO x"    a line the client must write
//   "D: <bytes>"   the raw bytes the client must write with sendBytes
//   "X"            the server drops the connection: every later read or write fails with `closed`
// A client line that the script does not expect is recorded and ends the connection.
class ScriptedTransport final : public SMTPTransport {
public:
    explicit ScriptedTransport(std::vector<std::string> script);

    boost::asio::awaitable<void> sendLine(std::string line) override;
    boost::asio::awaitable<void> sendBytes(std::span<const std::uint8_t> bytes) override;
    boost::asio::awaitable<SMTPReply> readReply() override;
    void close() noexcept override { ++closeCount; }

    std::vector<std::string> transcript;
    int closeCount = 0;

private:
    void expectClientStep(const std::string& step);
    bool dropped(); // past an "X", which is recorded once

    std::vector<std::string> script_;
    std::size_t next_ = 0; // past the end once dropped
};

} // namespace tolmo::testing
