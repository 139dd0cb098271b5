// The IMAP client's two error types: the sentence each gives the user, what tells a lost connection apart,
// and the text a server response gives an error.

#include "TolmoIMAP/Connection/IMAPErrors.h"
#include "TolmoPlatform/Cancellation.h"

#include <gtest/gtest.h>

namespace tolmo::imap {
namespace {

// Pairs the actual message with the expected sentence. Several cases are built with a technical
// text, such as "Connection reset by peer", and the exact comparison proves that none of it
// reaches the user. The list is kept by hand, so a new error case has to be added here to be
// covered.
TEST(IMAPErrors, eachCaseGivesItsSentenceWithoutItsText) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {IMAPConnectionFailure::unreachable("getaddrinfo: no such host").userMessage(),
         "The mail server could not be reached."},
        {IMAPConnectionFailure::broken("Connection reset by peer").userMessage(),
         "The connection to the mail server broke off."},
        {IMAPConnectionFailure::closed().userMessage(), "The connection to the mail server was closed."},
        {IMAPConnectionFailure::timedOut().userMessage(),
         "The mail server did not answer within 120 seconds."},
        {IMAPSessionError::signInRefused("[AUTHENTICATIONFAILED] no").userMessage(),
         "The mail server refused the sign-in."},
        {IMAPSessionError::commandFailed("NO nope").userMessage(), "The mail server refused a command."},
        {IMAPSessionError::greetingRefused("go away").userMessage(),
         "The mail server refused the connection."},
        {IMAPSessionError::missingUIDValidity().userMessage(),
         "The mail server did not say how it numbers the messages of a folder."},
        {IMAPSessionError::idleUnavailable().userMessage(),
         "The mail server offers no IDLE, so new mail is not announced."},
        {IMAPSessionError::closed().userMessage(), "The connections to the mail server were closed."},
        {IMAPSessionError::startTLSUnavailable().userMessage(),
         "The mail server does not offer a secure connection (STARTTLS)."},
        {IMAPSessionError::loginDisabled().userMessage(),
         "The mail server does not accept a password sign-in."},
    };
    // EXPECT rather than ASSERT, so one run reports every sentence that differs.
    for (const auto& [message, sentence] : cases)
        EXPECT_EQ(message, sentence);
}

// Two errors are equal only if both the case and its text match. The last line compares two cases
// built without a text, so there the case alone must make the difference.
TEST(IMAPErrors, equalityTakesCaseAndText) {
    EXPECT_NE(IMAPSessionError::commandFailed("NO a"), IMAPSessionError::commandFailed("NO b"));
    EXPECT_EQ(IMAPSessionError::closed(), IMAPSessionError::closed());
    EXPECT_NE(IMAPConnectionFailure::broken("a"), IMAPConnectionFailure::broken("b"));
    EXPECT_EQ(IMAPConnectionFailure::timedOut(), IMAPConnectionFailure::timedOut());
    EXPECT_NE(IMAPConnectionFailure::closed(), IMAPConnectionFailure::timedOut());
}

// The exception's type decides, not its wording: closed() counts as a loss on
// IMAPConnectionFailure but not on IMAPSessionError. A cancellation and an unrelated runtime_error
// must give false as well.
TEST(IMAPErrors, onlyAConnectionFailureIsAConnectionLoss) {
    EXPECT_TRUE(isConnectionLoss(std::make_exception_ptr(IMAPConnectionFailure::timedOut())));
    EXPECT_TRUE(isConnectionLoss(std::make_exception_ptr(IMAPConnectionFailure::closed())));
    EXPECT_TRUE(isConnectionLoss(std::make_exception_ptr(IMAPConnectionFailure::unreachable("x"))));
    EXPECT_FALSE(isConnectionLoss(std::make_exception_ptr(IMAPSessionError::commandFailed("NO x"))));
    EXPECT_FALSE(isConnectionLoss(std::make_exception_ptr(IMAPSessionError::closed())));
    EXPECT_FALSE(isConnectionLoss(std::make_exception_ptr(CancellationError{})));
    EXPECT_FALSE(isConnectionLoss(std::make_exception_ptr(std::runtime_error("x"))));
}

// A case without a text is logged as its bare name. A text is put in quotes with its own quotes
// and line ends escaped, so server text containing CR LF still takes a single log line. The
// expected values are raw strings, in which \r and \n are a backslash and a letter.
TEST(IMAPErrors, theLogFormNamesTheCaseAndQuotesTheText) {
    EXPECT_EQ(IMAPConnectionFailure::timedOut().logForm(), "timedOut");
    EXPECT_EQ(IMAPConnectionFailure::closed().logForm(), "closed");
    EXPECT_EQ(IMAPConnectionFailure::broken("said \"no\"\r\n").logForm(), R"(broken("said \"no\"\r\n"))");
    EXPECT_EQ(IMAPConnectionFailure::unreachable("host").logForm(), R"(unreachable("host"))");
}

// Two helpers are set against each other. errorText keeps only the human-readable part, so a
// PREAUTH with the code ALERT gives just "welcome back".
TEST(IMAPErrors, aStatusResponseGivesItsTextWithoutStatusOrCode) {
    EXPECT_EQ(errorText(UntaggedStatus{Status::bye, {std::nullopt, "shutting down"}}), "shutting down");
    EXPECT_EQ(errorText(UntaggedStatus{Status::preauth, {OtherCode{"ALERT"}, "welcome back"}}),
              "welcome back");
    // statusText keeps the status and puts the code in brackets before the text.
    EXPECT_EQ(statusText(TaggedResponse{"A1", Status::no, {OtherCode{"AUTHENTICATIONFAILED"}, "bad"}}),
              "NO [AUTHENTICATIONFAILED] bad");
    // With neither code nor text only the status word is left, with no trailing space.
    EXPECT_EQ(statusText(TaggedResponse{"A1", Status::bad, {std::nullopt, ""}}), "BAD");
}

} // namespace
} // namespace tolmo::imap
