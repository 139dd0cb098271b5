#pragma once

// A real Dovecot laid out like Gmail (scripts/dovecot-test-server with "gmail"), started once per process
// over TLS with the tests' certificates, the account's mail server on it, and plain messages to fill its
// folders with. Shared by the live tests and the benchmarks.

#include "TolmoIMAP/Server/IMAPMailServer.h"
#include "TolmoPlatform/SystemClock.h"
#include "TolmoTestSupport/DovecotTestServer.h"
#include "TolmoTestSupport/TestCertificates.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace tolmo::imap::test {

// 0 when the server did not start. It stops itself when the process ends.
inline std::uint16_t gmailLikeDovecotPort() {
    return testing::DovecotTestServer::gmailLike().tls;
}

// The mail server of `user` on a test Dovecot's TLS port, trusting `authority`; for a process that did not
// start that Dovecot itself. `trace` sees every command sent.
inline std::unique_ptr<IMAPMailServer> dovecotMailServer(std::uint16_t port,
                                                         const std::filesystem::path& authority,
                                                         const std::string& user, CommandTrace trace = {}) {
    auto clock = std::make_shared<SystemClock>();
    const MailCredential password = PasswordCredential{user, "test-password"};
    IMAPConnector connector{
        "127.0.0.1", port, TransportSecurity::tls,
        [password]() -> boost::asio::awaitable<MailCredential> { co_return password; },
        IMAPPipeline(ChannelOpener::network(), TLSClient::trusting(authority), clock, std::move(trace))};
    return std::make_unique<IMAPMailServer>(std::move(connector), clock);
}

// `user`'s mail server on the Gmail-like Dovecot, signed in with the password.
inline std::unique_ptr<IMAPMailServer> gmailLikeMailServer(const std::string& user = "tolmo",
                                                           CommandTrace trace = {}) {
    return dovecotMailServer(gmailLikeDovecotPort(), testing::TestCertificates::shared().authority, user,
                             std::move(trace));
}

// A plain text message, its subject and Message-ID made from `number`, with a body of about `bodyBytes`.
inline Bytes plainMessage(int number, std::size_t bodyBytes = 0) {
    const std::string n = std::to_string(number);
    std::string body = "Body " + n + "\r\n";
    while (body.size() < bodyBytes)
        body += "The quick brown fox jumps over the lazy dog, line after line of it, to give the body "
                "weight.\r\n";
    return bytesOf("From: Ann <ann@example.com>\r\nTo: Bob <bob@example.com>\r\nSubject: Message " + n +
                   "\r\nDate: Thu, 6 Mar 2025 12:00:00 +0000\r\nMessage-ID: <" + n +
                   "@example.com>\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" +
                   body);
}

// Appends `count` plain messages numbered from `first` to the folder at `path`, dated now.
inline boost::asio::awaitable<void> appendPlainMessages(MailServer& server, std::string path, int count,
                                                        int first = 0, std::size_t bodyBytes = 0) {
    MailServer::WriterBody append = [path, count, first,
                                     bodyBytes](MailServerWriter& writer) -> boost::asio::awaitable<void> {
        const auto date = std::chrono::system_clock::now();
        for (int number = first; number < first + count; ++number) {
            auto appending = writer.append(plainMessage(number, bodyBytes), path, MessageFlags{}, date);
            co_await std::move(appending);
        }
    };
    auto writing = server.withWriter(path, std::move(append));
    co_await std::move(writing);
}

} // namespace tolmo::imap::test
