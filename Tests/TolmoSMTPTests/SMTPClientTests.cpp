/*
 * Runs SMTPClient::send against conversations written out line by line and played by a
 * ScriptedTransport. In a script, "C: " marks what the client writes, "S: " what the server
 * answers, "D: " the message data, and "X" a lost connection. A test joins such pieces into one
 * script, sends, and then compares the transport's transcript with that script, so a missing,
 * extra or misplaced step shows as a difference. Many tests also check that the transport was
 * closed exactly once, on success and on failure alike. The last two tests call the encoding
 * helpers directly, without a transport.
 */
#include "ScriptedTransport.h"
#include "SubmissionConversations.h"
#include "TolmoSMTP/SMTPClient.h"
#include "TolmoSMTP/SMTPTransportError.h"
#include "TolmoTestSupport/RunAwaitable.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace tolmo {
namespace {

using testing::runAwaitable;
using testing::ScriptedTransport;
using namespace testing::conversation;
using testing::Refusal;

// Copies by iterator range, so a byte such as \xFF goes through unchanged and nothing is read as
// text.
std::vector<std::uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// Signs in with the shared sender and token. The default hello name has to stay the one in the
// scripts' "C: EHLO localhost" lines, or the transcripts no longer match.
void send(ScriptedTransport& transport, std::string_view message, std::vector<std::string> recipients,
          std::string helloName = "localhost") {
    // Held in a local so that the bytes outlive the whole run of the coroutine, which ends before
    // this function returns.
    auto data = bytes(message);
    runAwaitable(
        SMTPClient::send(data, sender, std::move(recipients), token, transport, std::move(helloName)));
}

TEST(SMTPClient, deliversTheMessageToEveryRecipientAndClosesOnce) {
    // The script holds the message as it travels: ".hidden" gains a second dot, and "body", sent
    // without a line end, gets one before the closing dot. The 251 answer to the second recipient
    // counts as acceptance, just like 250.
    auto script = joined(
        {greetingAndSignIn,
         {"C: MAIL FROM:<me@example.com>", "S: 250 ok", "C: RCPT TO:<a@example.com>", "S: 250 ok",
          "C: RCPT TO:<b@example.org>", "S: 251 forwarded", "C: DATA", "S: 354 go ahead",
          "D: Subject: x\r\n\r\n..hidden\r\nbody\r\n.\r\n", "S: 250 2.0.0 queued", "C: QUIT", "S: 221 bye"}});
    ScriptedTransport transport(script);
    send(transport, "Subject: x\r\n\r\n.hidden\r\nbody", {"a@example.com", "b@example.org"});
    // Comparing the whole list checks the order of the commands as well as their text.
    EXPECT_EQ(transport.transcript, script);
    EXPECT_EQ(transport.closeCount, 1);
}

TEST(SMTPClient, withoutRecipientsGoesFromTheSenderStraightToData) {
    // An empty recipient list is no error: no RCPT TO is written and DATA follows the sender at
    // once. As "x\r\n" already ends its line, only ".\r\n" is added.
    auto script = joined({greetingAndSignIn,
                          {"C: MAIL FROM:<me@example.com>", "S: 250 ok", "C: DATA", "S: 354 go ahead",
                           "D: x\r\n.\r\n", "S: 250 queued", "C: QUIT", "S: 221 bye"}});
    ScriptedTransport transport(script);
    send(transport, "x\r\n", {});
    EXPECT_EQ(transport.transcript, script);
}

TEST(SMTPClient, endsInSuccessWhateverHappensAfterTheMessageIsAccepted) {
    // With the last 250 the server has taken the message. An error reported after that point could
    // lead a caller to send the same message twice.
    const std::vector<std::string> accepted = {"C: MAIL FROM:<me@example.com>",
                                               "S: 250 ok",
                                               "C: DATA",
                                               "S: 354 go ahead",
                                               "D: x\r\n.\r\n",
                                               "S: 250 queued"};
    // The endings are a refused QUIT, a connection lost before QUIT is written, one lost before
    // its answer, and one lost in the middle of a multi-line answer.
    for (const auto& ending : std::vector<std::vector<std::string>>{
             {"C: QUIT", "S: 500 what"}, {"X"}, {"C: QUIT", "X"}, {"C: QUIT", "S: 221-bye", "X"}}) {
        auto script = joined({greetingAndSignIn, accepted, ending});
        ScriptedTransport transport(script);
        EXPECT_NO_THROW(send(transport, "x", {}));
        EXPECT_EQ(transport.transcript, script);
        EXPECT_EQ(transport.closeCount, 1);
    }
}

// The parameter carries the script up to the refusal together with the step, reply and sentence
// expected from it.
class SMTPClientRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(SMTPClientRefusal, namesTheStepWritesNothingMoreAndClosesOnce) {
    const auto& refusal = GetParam();
    ScriptedTransport transport(refusal.script);
    // Stays empty when send returns normally, so the assertion after the try block stops the test
    // before the error is dereferenced.
    std::optional<SMTPClient::SMTPError> error;
    try {
        send(transport, "x", {"a@example.com", "Bad@Example.com"});
    } catch (const SMTPClient::SMTPError& caught) {
        error = caught;
    }
    ASSERT_TRUE(error);
    // The error is compared by step and reply, and its sentence for the user separately, so a
    // change in wording fails only the second check.
    EXPECT_EQ(*error, SMTPClient::SMTPError::refused(refusal.step, refusal.reply));
    EXPECT_EQ(error->userMessage(), refusal.sentence);
    // A command written after the refusal, even a QUIT, would not be in the script.
    EXPECT_EQ(transport.transcript, refusal.script);
    EXPECT_EQ(transport.closeCount, 1);
}

// GoogleTest accepts only ASCII letters, digits and underscores in these names, and each must be
// unique.
INSTANTIATE_TEST_SUITE_P(Steps, SMTPClientRefusal, ::testing::ValuesIn(testing::refusals()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SMTPClient, passesATransportFailureOnUnchangedAndClosesOnce) {
    // The hyphen in "250-ok" promises a further line, so the connection is lost inside a reply. An
    // incomplete reply must not pass for an accepted one.
    std::vector<std::string> script = {"S: 220 hi", "C: EHLO localhost", "S: 250-ok", "X"};
    ScriptedTransport transport(script);
    try {
        send(transport, "x", {"a@example.com"});
        // FAIL leaves the test at once, so the checks after the try block run only when the
        // expected error was caught.
        FAIL() << "a dropped connection was taken for success";
    } catch (const SMTPTransportError& error) {
        EXPECT_EQ(error.kind(), SMTPTransportError::Kind::closed);
    }
    EXPECT_EQ(transport.transcript, script);
    EXPECT_EQ(transport.closeCount, 1);
}

// A server that echoes what it refused, whole, cut short or split across its lines.
TEST(SMTPClient, neverPutsTheTokenOrAPieceOfItIntoARefusal) {
    const std::string longToken = "ya29.a0AfB_byDx3kQm9TzLp7WvN2cRsHj4UeYf6GiOa8BlKtPq1MnVx5ZwCd0Er";
    // The server is sent the token only inside this encoded form, but it may echo either form, so
    // both have to be removed from a reply.
    const std::string initialResponse = SMTPClient::xoauth2InitialResponse(sender, longToken);
    struct Case {
        std::vector<std::string> refusal;
        std::string reply;
    };
    // The second case cuts the token after 40 characters. Joining the reply's lines puts a space
    // between the halves, yet they leave a single mark. The third echoes the first 30 characters
    // of the response and those from 50 on; the dots between them are the server's own text, so
    // two marks remain.
    const Case cases[] = {
        {{"S: 535 refused AUTH XOAUTH2 " + initialResponse + " for " + longToken},
         "535 refused AUTH XOAUTH2 [redacted] for [redacted]"},
        {{"S: 535-token " + longToken.substr(0, 40), "S: 535 " + longToken.substr(40) + " expired"},
         "535 token [redacted] expired"},
        {{"S: 535-got " + initialResponse.substr(0, 30) + "...", "S: 535 ..." + initialResponse.substr(50)},
         "535 got [redacted]... ...[redacted]"},
        // Pieces too short to be of use stay: the server's own words are not mistaken for the token.
        {{"S: 535 5.7.8 ya29. Bad credentials"}, "535 5.7.8 ya29. Bad credentials"},
    };
    for (const auto& c : cases) {
        // Spelled out instead of using the shared sign-in lines, because the AUTH command has to
        // carry this test's own token.
        auto script = joined({{"S: 220 hi", "C: EHLO localhost", "S: 250-hi", "S: 250 AUTH XOAUTH2",
                               "C: AUTH XOAUTH2 " + initialResponse},
                              c.refusal});
        ScriptedTransport transport(script);
        auto data = bytes("x");
        try {
            runAwaitable(SMTPClient::send(data, sender, {}, longToken, transport, "localhost"));
            // Unlike FAIL, this records the failure and lets the remaining cases run.
            ADD_FAILURE() << c.reply;
        } catch (const SMTPClient::SMTPError& error) {
            EXPECT_EQ(error.reply(), c.reply);
        }
    }
}

// The token is written only to a server that offers to take it.
TEST(SMTPClient, signsInOnlyWhereTheHelloOffersXOAUTH2) {
    struct Case {
        std::vector<std::string> hello;
        bool offered;
    };
    // The keyword and the mechanism match in either letter case, "auth=" counts like "AUTH ", and
    // the offer may stand on a middle line. "X-AUTH" is another keyword, so finding "AUTH"
    // somewhere in a line is not enough.
    const Case cases[] = {
        {{"S: 250-hi", "S: 250 AUTH PLAIN XOAUTH2"}, true},
        {{"S: 250-hi", "S: 250-auth=login xoauth2", "S: 250 SIZE 1000"}, true},
        {{"S: 250-hi", "S: 250 X-AUTH XOAUTH2"}, false},
        {{"S: 250 hi AUTH XOAUTH2"}, false}, // the greeting line names no extension
        {{"S: 250 hi"}, false},
    };
    for (const auto& c : cases) {
        auto script = joined({{"S: 220 hi", "C: EHLO localhost"}, c.hello});
        // An offered sign-in is refused with 535, so both kinds of case end in an error at the
        // same step and only the sentence tells them apart.
        if (c.offered)
            script = joined({script, {authLine, "S: 535 5.7.8 no"}});
        ScriptedTransport transport(script);
        try {
            send(transport, "x", {});
            ADD_FAILURE() << script.back();
        } catch (const SMTPClient::SMTPError& error) {
            EXPECT_EQ(error.step(), "Sign-in");
            EXPECT_EQ(error.userMessage(),
                      c.offered
                          ? "Sending stopped at sign-in: 535 5.7.8 no"
                          : "Sending stopped at sign-in: the mail server does not offer sign-in with XOAUTH2")
                << script.back();
        }
        // Where nothing was offered, the script ends with the hello's answer, so an AUTH line
        // written anyway would fail here.
        EXPECT_EQ(transport.transcript, script);
        EXPECT_EQ(transport.closeCount, 1);
    }
}

TEST(SMTPClient, refusesAnEnvelopeThatWouldChangeItsCommandBeforeWritingAnything) {
    struct Case {
        std::string from;
        std::vector<std::string> to;
        std::string helloName;
    };
    // Each case spoils one value, by a line break, NUL, space, angle bracket, non-ASCII character
    // or by being empty. Where the second recipient is the bad one, the first is valid and still
    // must not be written. The length 15 is 13 characters of address, the NUL and "x"; without it
    // the string would end at the NUL.
    for (const auto& bad : std::vector<Case>{
             {"me@example.com>\r\nRCPT TO:<x@evil.example", {}, "localhost"},
             {"me@example.com", {"a@example.com", "b@example.com\nDATA"}, "localhost"},
             {"me@example.com", {std::string("a@example.com\0x", 15)}, "localhost"},
             {"me@example.com", {"a b@example.com"}, "localhost"},
             {"me@example.com", {"<a@example.com>"}, "localhost"},
             {"me@example.com", {"a@example.com>"}, "localhost"},
             {"m\xC3\xA9@example.com", {"a@example.com"}, "localhost"},
             {"me@example.com", {""}, "localhost"},
             {"me@example.com", {"a@example.com"}, "localhost\r\nQUIT"},
         }) {
        ScriptedTransport transport({"S: 220 hi"});
        auto data = bytes("x");
        EXPECT_THROW(runAwaitable(SMTPClient::send(data, bad.from, bad.to, token, transport, bad.helloName)),
                     SMTPClient::EnvelopeError);
        // Even the waiting greeting is unread, so the check comes before any exchange with the
        // server. The transport is closed all the same.
        EXPECT_TRUE(transport.transcript.empty());
        EXPECT_EQ(transport.closeCount, 1);
    }
}

TEST(SMTPClient, xoauth2InitialResponseCarriesUserAndBearerToken) {
    // Skips the 16 characters of "C: AUTH XOAUTH2 ", leaving the encoded response alone.
    EXPECT_EQ(SMTPClient::xoauth2InitialResponse(sender, token), authLine.substr(16));
}

TEST(SMTPClientDotStuffing, doublesLeadingDotsAndEndsTheData) {
    struct Case {
        std::string message;
        std::string data;
    };
    // Only a dot at the start of a line is doubled, so "a.b" stays while the lone "." after it
    // becomes "..". A message that lacks a final line end gets one first, and so does the empty
    // message, which becomes "\r\n.\r\n".
    for (const auto& [message, data] : std::vector<Case>{
             {".\r\n", "..\r\n.\r\n"},
             {"..x\r\n", "...x\r\n.\r\n"},
             {" .x\r\n", " .x\r\n.\r\n"},
             {"a\r\n.\r\nb", "a\r\n..\r\nb\r\n.\r\n"},
             {"ends with line end\r\n", "ends with line end\r\n.\r\n"},
             {"no line end", "no line end\r\n.\r\n"},
             {"", "\r\n.\r\n"},
             {"a.b\r\n.", "a.b\r\n..\r\n.\r\n"},
             // Line ends other than CR LF become CR LF, so no server that takes a bare one for a line end can
             // read a "." there as the end of the data.
             {"a\n.\nQUIT\n", "a\r\n..\r\nQUIT\r\n.\r\n"},
             {"a\r.\rb", "a\r\n..\r\nb\r\n.\r\n"},
             // Bytes are kept as they are, valid UTF-8 or not.
             {"caf\xC3\xA9 \xFF\xFE\r\n", "caf\xC3\xA9 \xFF\xFE\r\n.\r\n"},
         }) {
        auto stuffed = SMTPClient::dotStuffed(bytes(message));
        EXPECT_EQ(std::string(stuffed.begin(), stuffed.end()), data) << message;
    }
}

} // namespace
} // namespace tolmo
