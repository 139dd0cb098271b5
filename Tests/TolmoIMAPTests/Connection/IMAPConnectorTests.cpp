// Signing in against a scripted server: which mechanism each credential and capability list leads to, how
// the response travels, what a refusal carries, and that a token goes nowhere but where it may.

#include "ConnectionTesting.h"
#include "TolmoIMAP/Connection/IMAPConnector.h"
#include "TolmoPlatform/RunBlocking.h"
#include "TolmoPlatform/SystemClock.h"
#include "TolmoShared/Base64.h"
#include "TolmoTestSupport/TestCertificates.h"

#include <gtest/gtest.h>

namespace tolmo::imap::test {
namespace {

namespace asio = boost::asio;
using Lines = std::vector<std::string>;
using Names = std::set<std::string>;

const MailCredential oauth = OAuthCredential{"me@example.com", "ya29.secret-token"};
// The space and the quote are deliberate: LOGIN must send this as a quoted string with the inner
// quote escaped.
const MailCredential password = PasswordCredential{"me", "pa ss\"word"};

std::string base64(std::string_view text) {
    return Base64::encode(spanOf(text));
}
// The literal is split after \x01 because a hex escape takes in every hex digit that follows, and
// the "a" of "auth" is one.
const std::string xoauth2 = base64("user=me@example.com\x01"
                                   "auth=Bearer ya29.secret-token\x01\x01");
// The length is given because the text starts with a zero byte and would otherwise end there. It
// counts 1 + 2 + 1 + 10 = 14 bytes: a zero, "me", a zero and the password.
const std::string plain = base64(std::string_view("\0me\0pa ss\"word", 14));

// The host is both the name the certificate is checked against and the one looked up in
// tokenHosts, so a test can vary it while still reaching the loopback server.
IMAPConnector connector(std::uint16_t port, MailCredential credential, std::string host = "127.0.0.1") {
    IMAPConnector made{host, port, TransportSecurity::tls,
                       [credential]() -> asio::awaitable<MailCredential> { co_return credential; },
                       IMAPPipeline(ChannelOpener::network(),
                                    TLSClient::trusting(testing::TestCertificates::shared().authority),
                                    std::make_shared<SystemClock>())};
    // Both loopback names may receive a token here. Tests about refusing a host replace this list.
    made.tokenHosts = {"127.0.0.1", "localhost"};
    return made;
}

struct SignIn {
    ScriptRun run;
    Names capabilities;
};

// Plays one whole sign-in. When open throws, the capabilities stay empty and the error is found in
// run.error.
SignIn signInAgainst(Lines script, MailCredential credential, std::string host = "127.0.0.1",
                     ScriptedIMAPServer::Identity identity = ScriptedIMAPServer::standardIdentity()) {
    SignIn result;
    result.run = playServer(std::move(script), std::move(identity),
                            [&](ScriptedIMAPServer& server) -> asio::awaitable<void> {
                                auto port = server.port();
                                auto made = connector(port, credential, host);
                                auto opened = co_await made.open();
                                result.capabilities = opened.capabilities;
                                co_await opened.connection->close();
                            });
    return result;
}

// The choice depends on the credential and on what the greeting announces. SASL-IR decides only
// whether the response travels on the command line or waits for the first challenge.
TEST(IMAPConnector, eachCredentialAndCapabilityListLeadsToItsMechanism) {
    struct Case {
        const char* what;
        MailCredential credential;
        std::string greeting;
        Lines exchange;
    };
    const Case cases[] = {
        {"XOAUTH2 on the command line with SASL-IR; a challenge gets an empty answer",
         oauth,
         "S: * OK [CAPABILITY IMAP4rev1 SASL-IR AUTH=XOAUTH2] hi",
         {"C: A1 AUTHENTICATE XOAUTH2 " + xoauth2, "S: + eyJzdGF0dXMiOiI0MDAifQ==", "C: ", "S: A1 OK in"}},
        {"XOAUTH2 at the first challenge without SASL-IR, announced or not",
         oauth,
         "S: * OK [CAPABILITY IMAP4rev1] hi",
         {"C: A1 AUTHENTICATE XOAUTH2", "S: + ", "C: " + xoauth2, "S: A1 OK in"}},
        {"PLAIN when announced, LOGINDISABLED or not",
         password,
         "S: * OK [CAPABILITY IMAP4rev1 SASL-IR AUTH=PLAIN LOGINDISABLED] hi",
         {"C: A1 AUTHENTICATE PLAIN " + plain, "S: A1 OK in"}},
        {"LOGIN with neither",
         password,
         "S: * OK [CAPABILITY IMAP4rev1] hi",
         {"C: A1 LOGIN me \"pa ss\\\"word\"", "S: A1 OK in"}},
    };
    for (const auto& test : cases) {
        // The script is put together from the greeting, the exchange of the case and the
        // capability query common to them all.
        Lines script{"TLS", test.greeting};
        script.insert(script.end(), test.exchange.begin(), test.exchange.end());
        // The connector asks again after sign-in, as the greeting's list may have changed. These
        // names differ from each greeting's, so a stale list would be noticed.
        Lines after{"C: A2 CAPABILITY", "S: * CAPABILITY IMAP4rev1 IDLE MOVE", "S: A2 OK done", "Z"};
        script.insert(script.end(), after.begin(), after.end());
        auto signIn = signInAgainst(script, test.credential);
        ASSERT_EQ(signIn.run.error, nullptr) << test.what;
        // The transcript may go on with the closing, so only the script's length is compared. The
        // first case has 2 + 4 + 4 = 10 lines.
        EXPECT_EQ(Lines(signIn.run.transcript.begin(), signIn.run.transcript.begin() + script.size()), script)
            << test.what;
        // The held capabilities are those announced after sign-in.
        EXPECT_EQ(signIn.capabilities, (Names{"IMAP4REV1", "IDLE", "MOVE"})) << test.what;
    }
}

// Both servers repeat the secret in their refusal. The error keeps the rest of the text with the
// secret replaced, and leaves out the bracketed response code.
TEST(IMAPConnector, aRefusedSignInCarriesTheServersWordsWithoutTheSecretAndClosesTheConnection) {
    struct Case {
        MailCredential credential;
        Lines script;
        std::string text;
    };
    const Case cases[] = {
        {oauth,
         {"TLS", "S: * OK [CAPABILITY IMAP4rev1 SASL-IR] hi", "C: A1 AUTHENTICATE XOAUTH2 " + xoauth2,
          "S: A1 NO [AUTHENTICATIONFAILED] token ya29.secret-token refused", "Z"},
         "token [redacted] refused"},
        {password,
         {"TLS", "S: * OK [CAPABILITY IMAP4rev1] hi", "C: A1 LOGIN me \"pa ss\\\"word\"",
          "S: A1 NO wrong password pa ss\"word", "Z"},
         "wrong password [redacted]"},
    };
    for (const auto& test : cases) {
        auto signIn = signInAgainst(test.script, test.credential);
        auto refusal = errorAs<IMAPSessionError>(signIn.run.error);
        EXPECT_EQ(refusal, IMAPSessionError::signInRefused(test.text));
        // The message for the user is a fixed sentence, without the server's words.
        EXPECT_EQ(refusal.userMessage(), "The mail server refused the sign-in.");
        // open threw, so the caller never held a connection to close. The connector has to close
        // it itself.
        EXPECT_EQ(signIn.run.transcript.back(), "closed");
    }
}

// PLAIN is not announced and LOGIN is forbidden, which leaves no way to send a password. The
// transcript holds no client line at all.
TEST(IMAPConnector, aPasswordWhereLoginIsDisabledSendsNothingAndClosesTheConnection) {
    auto signIn =
        signInAgainst({"TLS", "S: * OK [CAPABILITY IMAP4rev1 STARTTLS LOGINDISABLED] hi", "Z"}, password);
    EXPECT_EQ(errorAs<IMAPSessionError>(signIn.run.error), IMAPSessionError::loginDisabled());
    EXPECT_EQ(signIn.run.transcript,
              (Lines{"TLS", "S: * OK [CAPABILITY IMAP4rev1 STARTTLS LOGINDISABLED] hi", "Z", "closed"}));
}

TEST(IMAPConnector, aTokenIsNeverSentToAHostOutsideItsIssuers) {
    std::exception_ptr error;
    auto run = playServer({"TLS", "S: * OK hi"}, ScriptedIMAPServer::standardIdentity(),
                          [&](ScriptedIMAPServer& server) -> asio::awaitable<void> {
                              auto port = server.port();
                              auto made = connector(port, oauth);
                              made.tokenHosts = IMAPConnector::googleTokenHosts();
                              try {
                                  co_await made.open();
                              } catch (...) {
                                  error = std::current_exception();
                              }
                              // Nothing connected: let the waiting server go.
                              auto release = connector(port, password);
                              // The server is still waiting for its one client, and playServer
                              // waits for the server. This connection only lets it finish, so its
                              // outcome does not matter.
                              try {
                                  co_await release.pipeline.open("127.0.0.1", port, TransportSecurity::tls);
                              } catch (...) {
                              }
                          });
    EXPECT_EQ(errorAs<IMAPSessionError>(error), IMAPSessionError::tokenHostRefused("127.0.0.1"));
}

// A connector known to sign in with access tokens refuses another host before it asks for one, so no token
// is fetched, and none refreshed, for a server that may not have it.
TEST(IMAPConnector, aHostOutsideTheIssuersIsRefusedBeforeATokenIsAskedFor) {
    // Counts the calls to the credential source. The refusal alone would not show whether a token
    // had been fetched first.
    int asked = 0;
    // No server runs in this test. Port 0 will do because the refusal comes before connecting.
    auto made = connector(0, oauth);
    made.tokenHosts = IMAPConnector::googleTokenHosts();
    // Without this flag the connector learns that the credential is a token only by asking for it,
    // which is too late for this check.
    made.credentialIsAccessToken = true;
    made.credential = [&asked]() -> asio::awaitable<MailCredential> {
        ++asked;
        co_return oauth;
    };
    asio::io_context context;
    std::exception_ptr error;
    runBlocking(context, [&]() -> asio::awaitable<void> {
        try {
            co_await made.open();
        } catch (...) {
            error = std::current_exception();
        }
    });
    EXPECT_EQ(errorAs<IMAPSessionError>(error), IMAPSessionError::tokenHostRefused("127.0.0.1"));
    EXPECT_EQ(asked, 0);
}

// The server presents a certificate for another name while the client asks for localhost, so the
// handshake must fail before any IMAP line is exchanged.
TEST(IMAPConnector, aServerWhoseCertificateIsForAnotherHostGetsNoCredential) {
    const auto& certificates = testing::TestCertificates::shared();
    auto signIn = signInAgainst(
        {"TLS", "S: * OK [CAPABILITY IMAP4rev1] hi", "C: A1 LOGIN me \"pa ss\\\"word\""}, password,
        "localhost", {certificates.elsewhere.string(), certificates.elsewhereKey.string()});
    // A failed handshake counts as a broken connection. Only the kind is compared, because the
    // detail comes from the TLS library.
    EXPECT_EQ(errorAs<IMAPConnectionFailure>(signIn.run.error).kind(), IMAPConnectionFailure::Kind::broken);
    // Even the TLS step is absent, so the script never got as far as the LOGIN line.
    EXPECT_EQ(signIn.run.transcript, Lines{"closed"});
}

} // namespace
} // namespace tolmo::imap::test
