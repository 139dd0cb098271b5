// Connections to a real Dovecot on 127.0.0.1 (scripts/dovecot-test-server with the tests' certificates):
// TLS from the first byte and STARTTLS, sign-in by PLAIN, LOGIN and XOAUTH2, and what the server
// announces before and after.

#include "ConnectionTesting.h"
#include "TolmoIMAP/Connection/IMAPConnector.h"
#include "TolmoIMAP/Connection/IMAPSession.h"
#include "TolmoIMAP/Connection/IMAPSignIn.h"
#include "TolmoPlatform/RunBlocking.h"
#include "TolmoPlatform/SystemClock.h"
#include "TolmoTestSupport/TestCertificates.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tolmo::imap::test {
namespace {

namespace asio = boost::asio;
using Names = std::set<std::string>;

// A TLS port of zero marks a server that did not start.
struct DovecotPorts {
    std::uint16_t startTLS = 0;
    std::uint16_t tls = 0;
};

// Started once for the whole suite; it stops itself when this process ends.
const DovecotPorts& dovecot() {
    // The static keeps a failed start as well as a good one, so the script is not run again for
    // each test and all of them skip alike.
    static const DovecotPorts ports = [] {
        auto folder = testing::TestCertificates::shared().authority.parent_path();
        // The folder is quoted for the shell, so a path with spaces stays one argument.
        std::string command = std::string(TOLMO_SOURCE_DIR) + "/scripts/dovecot-test-server " +
                              std::to_string(getpid()) + " 120 '" + folder.string() + "'";
        // The deleter waits for the command to exit, so the script itself has to return once it
        // has printed the ports.
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        unsigned startTLS = 0, tls = 0;
        // Both numbers must be read. One port alone counts as a failed start, and the zeros
        // returned here are what SetUp tests.
        if (!pipe || std::fscanf(pipe.get(), "%u %u", &startTLS, &tls) != 2)
            return DovecotPorts{};
        return DovecotPorts{std::uint16_t(startTLS), std::uint16_t(tls)};
    }();
    return ports;
}

const MailCredential thePassword = PasswordCredential{"tolmo", "test-password"};

// The client trusts only the tests' own authority, which signs what the local server presents.
// Passing an opener lets a test choose the address it connects from.
IMAPPipeline pipeline(ChannelOpener opener = ChannelOpener::network()) {
    return IMAPPipeline(std::move(opener), TLSClient::trusting(testing::TestCertificates::shared().authority),
                        std::make_shared<SystemClock>());
}

// The port has to match the security: one listener speaks TLS from the first byte, the other
// starts in plain text. The credential is captured by value because the connector calls the lambda
// after this function has returned.
IMAPConnector connector(TransportSecurity security, MailCredential credential) {
    auto port = security == TransportSecurity::tls ? dovecot().tls : dovecot().startTLS;
    IMAPConnector made{"127.0.0.1", port, security,
                       [credential]() -> asio::awaitable<MailCredential> { co_return credential; },
                       pipeline()};
    // A token goes only to a host on this list, so without loopback here the XOAUTH2 cases would
    // be refused before signing in.
    made.tokenHosts = {"127.0.0.1"};
    return made;
}

// Names the server holds back until sign-in. Finding them absent before and present after shows
// that the capabilities were read again.
const Names afterSignInOnly{"CONDSTORE", "MOVE", "UIDPLUS", "LIST-STATUS"};

// std::includes needs both ranges in the same sorted order, which std::set gives.
bool containsAll(const Names& names, const Names& wanted) {
    return std::includes(names.begin(), names.end(), wanted.begin(), wanted.end());
}
bool containsNone(const Names& names, const Names& unwanted) {
    return std::none_of(unwanted.begin(), unwanted.end(),
                        [&](const auto& name) { return names.contains(name); });
}

class DovecotConnection : public ::testing::Test {
protected:
    // A machine without a working Dovecot skips these tests instead of failing them. The first
    // call also starts the server.
    void SetUp() override {
        if (dovecot().tls == 0)
            GTEST_SKIP() << "scripts/dovecot-test-server did not start";
    }
};

TEST_F(DovecotConnection, passwordAndTokenSignInsOverEitherSecurityAnnounceMoreAfterwards) {
    struct Case {
        const char* what;
        TransportSecurity security;
        MailCredential credential;
    };
    const Case cases[] = {
        {"PLAIN over TLS", TransportSecurity::tls, thePassword},
        {"PLAIN after STARTTLS", TransportSecurity::startTLS, thePassword},
        {"XOAUTH2 over TLS", TransportSecurity::tls, OAuthCredential{"tolmo", "tolmo-test-token"}},
    };
    for (const auto& test : cases) {
        auto made = connector(test.security, test.credential);
        runBlocking([&]() -> asio::awaitable<void> {
            // The pipeline stops short of signing in, so these are the capabilities announced to a
            // stranger. The full open below makes a second connection to compare with.
            auto opened = co_await made.pipeline.open(made.host, made.port, made.security);
            EXPECT_TRUE(containsNone(opened.capabilities, afterSignInOnly)) << test.what;
            EXPECT_TRUE(opened.capabilities.contains("AUTH=PLAIN")) << test.what;
            co_await opened.connection->close();

            auto signedIn = co_await made.open();
            EXPECT_TRUE(containsAll(signedIn.capabilities, afterSignInOnly)) << test.what;
            // A listing is allowed only to a signed-in user, so its OK shows the session works
            // beyond the sign-in exchange.
            auto folders = co_await IMAPSession::run(*signedIn.connection, ListCommand{{}, bytesOf("*"), {}});
            EXPECT_EQ(folders.status, Status::ok) << test.what;
            co_await IMAPSession::run(*signedIn.connection, LogoutCommand{});
            co_await signedIn.connection->close();
        });
    }
}

TEST_F(DovecotConnection, loginSignsInWhenPlainIsNotOffered) {
    runBlocking([&]() -> asio::awaitable<void> {
        auto opened = co_await pipeline().open("127.0.0.1", dovecot().tls, TransportSecurity::tls);
        auto offered = opened.capabilities;
        // The mechanism is picked from the names passed in. Removing PLAIN from this copy forces
        // LOGIN although the server still offers both.
        offered.erase("AUTH=PLAIN");
        co_await IMAPSignIn::signIn(*opened.connection, thePassword, offered);
        // opened.capabilities dates from before the sign-in, so the server is asked again.
        EXPECT_TRUE(containsAll(co_await IMAPSession::capabilities(*opened.connection), afterSignInOnly));
        co_await opened.connection->close();
    });
}

TEST_F(DovecotConnection, aClientThatDoesNotLookLocalSeesLoginDisabledUntilTLS) {
    auto fromElsewhere = ChannelOpener::network().boundTo(asio::ip::make_address("127.0.0.2"));
    runBlocking([&]() -> asio::awaitable<void> {
        SystemClock clock;
        auto channel = co_await fromElsewhere.open("127.0.0.1", dovecot().startTLS, clock);
        // The connection is started by hand on the plain channel, because the pipeline would go on
        // to STARTTLS and the announcement made before it would not be seen.
        auto plain = IMAPClientConnection::start(channel, std::make_shared<SystemClock>(),
                                                 IMAPConversation::Opening::expectsGreeting);
        auto greeting = co_await plain->conversation().greeting();
        // The greeting's capability code is optional. If it is missing, the set stays empty and
        // the LOGINDISABLED expectation below fails.
        const auto* status = std::get_if<UntaggedStatus>(&greeting);
        std::set<std::string> announced;
        if (status && status->text.code)
            if (const auto* code = std::get_if<CapabilityCode>(&*status->text.code))
                announced = capabilityNames(code->names);
        EXPECT_TRUE(announced.contains("LOGINDISABLED"));
        EXPECT_THROW(co_await IMAPSignIn::signIn(*plain, thePassword, announced), IMAPSessionError);
        co_await plain->close();

        // Over STARTTLS the same client may sign in.
        auto secured = co_await pipeline(fromElsewhere)
                           .open("127.0.0.1", dovecot().startTLS, TransportSecurity::startTLS);
        EXPECT_FALSE(secured.capabilities.contains("LOGINDISABLED"));
        co_await IMAPSignIn::signIn(*secured.connection, thePassword, secured.capabilities);
        co_await secured.connection->close();
    });
}

// The password and the token take different mechanisms, and both refusals must arrive as the same
// kind of error.
TEST_F(DovecotConnection, aWrongPasswordOrTokenIsARefusedSignIn) {
    for (MailCredential wrong : {MailCredential(PasswordCredential{"tolmo", "not-the-password"}),
                                 MailCredential(OAuthCredential{"tolmo", "not-the-token"})}) {
        auto made = connector(TransportSecurity::tls, wrong);
        // The error leaves the coroutine through runBlocking, so it is caught out here. An
        // exception of another type escapes and fails the test.
        try {
            runBlocking([&]() -> asio::awaitable<void> { co_await made.open(); });
            ADD_FAILURE() << "signed in";
        } catch (const IMAPSessionError& error) {
            // Only the kind is compared, since the wording belongs to the real server.
            EXPECT_EQ(error.kind(), IMAPSessionError::Kind::signInRefused);
        }
    }
}

} // namespace
} // namespace tolmo::imap::test
