#pragma once

// A real Dovecot laid out like Gmail (scripts/dovecot-test-server with "gmail"), started once per process
// over TLS with the tests' certificates, and the account's mail server on it. Shared by the live tests and
// the benchmark.

#include "TolmoIMAP/Server/IMAPMailServer.h"
#include "TolmoPlatform/SystemClock.h"
#include "TolmoTestSupport/DovecotTestServer.h"
#include "TolmoTestSupport/TestCertificates.h"

#include <filesystem>
#include <memory>
#include <string>

namespace tolmo::imap::test {

// 0 when the server did not start. It stops itself when the process ends.
inline std::uint16_t gmailLikeDovecotPort() {
    return testing::DovecotTestServer::gmailLike().tls;
}

// The mail server of `user` on a test Dovecot's TLS port, trusting `authority`; for a process that did not
// start that Dovecot itself.
inline std::unique_ptr<IMAPMailServer>
dovecotMailServer(std::uint16_t port, const std::filesystem::path& authority, const std::string& user) {
    auto clock = std::make_shared<SystemClock>();
    const MailCredential password = PasswordCredential{user, "test-password"};
    IMAPConnector connector{"127.0.0.1", port, TransportSecurity::tls,
                            [password]() -> boost::asio::awaitable<MailCredential> { co_return password; },
                            IMAPPipeline(ChannelOpener::network(), TLSClient::trusting(authority), clock)};
    return std::make_unique<IMAPMailServer>(std::move(connector), clock);
}

inline std::unique_ptr<IMAPMailServer> gmailLikeMailServer(const std::string& user = "tolmo") {
    return dovecotMailServer(gmailLikeDovecotPort(), testing::TestCertificates::shared().authority, user);
}

} // namespace tolmo::imap::test
