#pragma once

// A real Dovecot laid out like Gmail (scripts/dovecot-test-server with "gmail"), started once per process
// over TLS with the tests' certificates, and the account's mail server on it. Shared by the live tests and
// the benchmark; the includer defines TOLMO_SOURCE_DIR.

#include "TolmoIMAP/Server/IMAPMailServer.h"
#include "TolmoPlatform/SystemClock.h"
#include "TolmoTestSupport/TestCertificates.h"

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

namespace tolmo::imap::test {

// 0 when the server did not start. It stops itself when the process ends.
inline std::uint16_t gmailLikeDovecotPort() {
    static const std::uint16_t port = [] {
        auto folder = testing::TestCertificates::shared().authority.parent_path();
        std::string command = std::string(TOLMO_SOURCE_DIR) + "/scripts/dovecot-test-server " +
                              std::to_string(getpid()) + " 1800 '" + folder.string() + "' gmail";
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        unsigned startTLS = 0, tls = 0;
        if (!pipe || std::fscanf(pipe.get(), "%u %u", &startTLS, &tls) != 2)
            return std::uint16_t(0);
        return std::uint16_t(tls);
    }();
    return port;
}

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
