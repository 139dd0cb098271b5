/*
 * Runs whole submissions over TLS against a test server on localhost and checks both what the
 * client reports and what the server saw. The tests go through submit, which opens the transport
 * and then sends; buildAndSubmit puts the message builder in front of it. Failures come back as
 * exceptions: SMTPTransportError while connecting, SMTPClient::SMTPError once the server has
 * answered.
 */
#include "SMTPTestServer.h"
#include "TestCertificates.h"
#include "TolmoMIME/Building/MessageBuilder.h"
#include "TolmoSMTP/NetworkSMTPTransport.h"
#include "TolmoSMTP/SMTPClient.h"
#include "TolmoSMTP/SubmissionServer.h"
#include "TolmoTestSupport/RunAwaitable.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace tolmo {
namespace {

using testing::runAwaitable;
using testing::SMTPTestServer;
using testing::TestCertificates;

const std::string sender = "me@example.com";
// Every server below is made to accept this token for the sender, so a test picks success or
// refusal by the token it submits.
const std::string goodToken = "ya29.good-token";

// Connects to the test server and runs the whole submission, as the composer does.
void submit(const SMTPTestServer& server, const std::string& message, std::vector<std::string> recipients,
            const std::string& token, const std::string& host = "localhost") {
    std::vector<std::uint8_t> bytes(message.begin(), message.end());
    // The client is given the test authority to check certificates against; a server whose
    // certificate has another issuer is turned away.
    NetworkSMTPTransport::Options options{TestCertificates::shared().authority, nullptr, {}};
    // The coroutine reads its captures through this temporary lambda, which lives until the full
    // expression ends. It must therefore finish inside runAwaitable and not be started to run on
    // later.
    runAwaitable([&]() -> boost::asio::awaitable<void> {
        // A rejected certificate throws here, before send is reached, so neither a greeting nor
        // the token has been written by then.
        auto transport = co_await NetworkSMTPTransport::open(host, server.port(), options);
        co_await SMTPClient::send(bytes, sender, recipients, token, *transport,
                                  std::string(SubmissionServer::helloName));
    }());
}

// Builds the message as the composer does and submits it with the good token; gives the built bytes.
std::string buildAndSubmit(const SMTPTestServer& server, OutgoingMessage outgoing) {
    // The message was taken by value, so setting the date leaves the caller's copy as it was.
    outgoing.date = std::chrono::system_clock::now();
    auto built = MessageBuilder::build(outgoing, "C0FFEE00-1111-2222-3333-444455556666");
    std::string bytes(built.begin(), built.end());
    // The recipients come from the envelope and not from the headers, which is how a bcc address
    // gets its copy.
    submit(server, bytes, outgoing.envelopeRecipients(), goodToken);
    return bytes;
}

// One address each in to, cc and bcc shows that all three reach the envelope, in that order.
TEST(Submission, aGoodTokenDeliversTheBuiltBytesToEveryEnvelopeRecipient) {
    const auto& certificates = TestCertificates::shared();
    SMTPTestServer server(certificates.server, certificates.serverKey, sender, goodToken);
    OutgoingMessage outgoing;
    outgoing.from = MailAddress(std::string("Me"), sender);
    outgoing.to = {MailAddress(std::nullopt, "a@example.com")};
    outgoing.cc = {MailAddress(std::string("C\xC3\xA9line"), "c@example.org")};
    outgoing.bcc = {MailAddress(std::nullopt, "hidden@example.net")};
    outgoing.subject = "Dots";
    // Lines that begin with dots, and one that is only a dot, must survive the data phase.
    outgoing.html = "<p>x</p>\n.\n..two\n. dot and space\n" + std::string(990, 'y');
    // These bytes contain CR LF, dot, CR LF, the sequence that ends the data phase, so they would
    // cut the message short if sent as they are.
    outgoing.attachments = {{"notes.txt", "text/plain", toBytes(".\r\n.\r\n")}};
    outgoing.messageID = "<submission-test@example.com>";
    auto built = buildAndSubmit(server, outgoing);

    auto deliveries = server.deliveries();
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].mailFrom, sender);
    EXPECT_EQ(deliveries[0].recipients,
              (std::vector<std::string>{"a@example.com", "c@example.org", "hidden@example.net"}));
    // Equal bytes mean that any dot doubled for the wire was taken off again on arrival.
    EXPECT_EQ(deliveries[0].bytes, built);
    EXPECT_EQ(server.events(),
              (std::vector<std::string>{"EHLO localhost", "AUTH accepted", "DATA delivered"}));
}

// The server refuses any line over 1,000 characters: values that folding at their blanks could not bring
// under that (a subject of blanks, a long file name) still go through whole.
TEST(Submission, aMessageWithValuesTooLongForOneLineIsDeliveredWhole) {
    const auto& certificates = TestCertificates::shared();
    SMTPTestServer server(certificates.server, certificates.serverKey, sender, goodToken);
    OutgoingMessage outgoing;
    // In a quoted string each of these needs a backslash, so 600 characters would grow to 1,200
    // and pass the limit of one line.
    outgoing.from = MailAddress(std::string(600, '"'), sender);
    outgoing.to = {MailAddress(std::nullopt, "a@example.com")};
    outgoing.subject = "x" + std::string(2000, ' ');
    outgoing.html = "<p>x</p>";
    // The name is 5,004 characters without a single blank, so there is no place to fold it.
    outgoing.attachments = {{std::string(5000, 'n') + ".txt", "text/plain", toBytes("x")}};
    outgoing.messageID = "<long-lines@example.com>";
    auto built = buildAndSubmit(server, outgoing);

    auto deliveries = server.deliveries();
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].bytes, built);
}

TEST(Submission, aWrongTokenStopsAtSignInWithTheServersReply) {
    const auto& certificates = TestCertificates::shared();
    SMTPTestServer server(certificates.server, certificates.serverKey, sender, goodToken);
    try {
        submit(server, "Subject: x\r\n\r\nx\r\n", {"a@example.com"}, "ya29.expired");
        // FAIL returns from the test, so the checks after the catch run only when the error was
        // thrown.
        FAIL() << "a wrong token was accepted";
    } catch (const SMTPClient::SMTPError& error) {
        EXPECT_EQ(error,
                  SMTPClient::SMTPError::refused("Sign-in", "535 5.7.8 Authentication credentials invalid"));
        EXPECT_EQ(error.userMessage(),
                  "Sending stopped at sign-in: 535 5.7.8 Authentication credentials invalid");
    }
    EXPECT_TRUE(server.deliveries().empty());
    EXPECT_EQ(server.events(), (std::vector<std::string>{"EHLO localhost", "AUTH refused"}));
}

// Two certificates fail for different reasons: one has an issuer the client does not know, the
// other names a different host.
TEST(Submission, aCertificateThatDoesNotProveTheServerFailsBeforeAnyCredentialIsSent) {
    const auto& certificates = TestCertificates::shared();
    struct Case {
        std::filesystem::path certificate, key;
        std::string reason;
    };
    for (const auto& bad : std::vector<Case>{
             {certificates.stranger, certificates.strangerKey, "unable to get local issuer certificate"},
             {certificates.elsewhere, certificates.elsewhereKey, "hostname mismatch"}}) {
        // Each case gets its own server, so the events checked at the end belong to that case
        // alone.
        SMTPTestServer server(bad.certificate, bad.key, sender, goodToken);
        try {
            submit(server, "Subject: x\r\n\r\nx\r\n", {"a@example.com"}, goodToken);
            // ADD_FAILURE, unlike FAIL, lets the loop go on to the next certificate.
            ADD_FAILURE() << "connected despite " << bad.reason;
        } catch (const SMTPTransportError& error) {
            EXPECT_EQ(error.kind(), SMTPTransportError::Kind::failed);
            EXPECT_EQ(error.userMessage(),
                      "The certificate of localhost was not accepted: " + bad.reason + ".");
        }
        EXPECT_TRUE(server.events().empty()) << bad.reason; // not even EHLO
    }
}

} // namespace
} // namespace tolmo
