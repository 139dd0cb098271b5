#pragma once

// A real Dovecot laid out like Gmail (scripts/dovecot-test-server with "gmail"), started once per process
// over TLS with the tests' certificates, and the account's mail server on it. Shared by the live tests and
// the benchmark.

#include "TolmoIMAP/Server/IMAPMailServer.h"
#include "TolmoPlatform/SystemClock.h"
#include "TolmoTestSupport/DovecotTestServer.h"
#include "TolmoTestSupport/TestCertificates.h"

#include <memory>
#include <string>

namespace tolmo::imap::test {

// 0 when the server did not start. It stops itself when the process ends.
inline std::uint16_t gmailLikeDovecotPort() { return testing::DovecotTestServer::gmailLike().tls; }

inline std::unique_ptr<IMAPMailServer> gmailLikeMailServer() {
    auto clock = std::make_shared<SystemClock>();
    const MailCredential password = PasswordCredential{"tolmo", "test-password"};
    IMAPConnector connector{"127.0.0.1", gmailLikeDovecotPort(), TransportSecurity::tls,
                            [password]() -> boost::asio::awaitable<MailCredential> { co_return password; },
                            IMAPPipeline(ChannelOpener::network(),
                                         TLSClient::trusting(testing::TestCertificates::shared().authority),
                                         clock)};
    return std::make_unique<IMAPMailServer>(std::move(connector), clock);
}

} // namespace tolmo::imap::test
