/*
 * Checks how SyncFailure words an error, once as the message for a failed pass and once as the
 * reason a watch ended. One table pairs each exception with both expected texts, and a single loop
 * compares them. Sign-in errors get a sentence of their own, while the others follow the prefix
 * "Could not get new mail: ".
 */
#include "TolmoGoogle/GoogleErrors.h"
#include "TolmoIMAP/Connection/IMAPErrors.h"
#include "TolmoMail/Engine/SyncFailure.h"
#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/HTTPTransportError.h"

#include <gtest/gtest.h>

namespace tolmo {
namespace {

using imap::IMAPConnectionFailure;
using imap::IMAPSessionError;

struct Case {
    const char* name;
    // An exception_ptr keeps the thrown type, so unrelated error classes fit in one table and
    // reach SyncFailure as they would from a catch block.
    std::exception_ptr error;
    std::string message;
    std::string watchReason;
};

TEST(SyncFailure, EachErrorHasItsSentenceAndItsWatchReason) {
    // These errors are named because their expected sentence is built from the same object's
    // userMessage(); a change to that wording does not break the table.
    const auto signInRequired = TokenError::signInRequired("me@x.org");
    const auto commandFailed = IMAPSessionError::commandFailed("NO [ALERT] busy");
    const auto idleUnavailable = IMAPSessionError::idleUnavailable();
    const auto timedOut = HTTPTransportError(HTTPTransportError::Kind::timedOut);
    const auto broken = IMAPConnectionFailure::broken("reset by peer");
    // The two texts are grouped differently: a broken connection, a timeout and being offline have
    // three messages but share one watch reason. A plain std::runtime_error("disk full") shows its
    // what() text after the prefix, and its watch reason is the general "the server ended the
    // watch."
    const std::vector<Case> cases{
        {"token", std::make_exception_ptr(signInRequired), signInRequired.userMessage(),
         "the mail server refused the sign-in."},
        {"client file", std::make_exception_ptr(AccessError::clientMissing()),
         AccessError::clientMissing().userMessage(), "the mail server refused the sign-in."},
        {"sign-in refused",
         std::make_exception_ptr(IMAPSessionError::signInRefused("NO [AUTHENTICATIONFAILED]")),
         "The mail server refused the sign-in.", "the mail server refused the sign-in."},
        {"command failed", std::make_exception_ptr(commandFailed),
         "Could not get new mail: " + commandFailed.userMessage(), "the server ended the watch."},
        {"no IDLE", std::make_exception_ptr(idleUnavailable),
         "Could not get new mail: " + idleUnavailable.userMessage(), "the server offers no IDLE."},
        {"connection broken", std::make_exception_ptr(broken),
         "Could not get new mail: " + broken.userMessage(), "the connection to the server was lost."},
        {"HTTP timed out", std::make_exception_ptr(timedOut),
         "Could not get new mail: " + timedOut.userMessage(), "the connection to the server was lost."},
        {"offline", std::make_exception_ptr(HTTPTransportError(HTTPTransportError::Kind::notConnected)),
         "Could not get new mail: no internet connection.", "the connection to the server was lost."},
        {"other", std::make_exception_ptr(std::runtime_error("disk full")),
         "Could not get new mail: disk full", "the server ended the watch."},
        {"cancelled", std::make_exception_ptr(CancellationError{}), "Could not get new mail: cancelled",
         "the server ended the watch."},
    };
    for (const auto& c : cases) {
        // Names the case in a failure report, since all cases share the same two expectations.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SyncFailure::message(c.error), c.message);
        EXPECT_EQ(SyncFailure::watchReason(c.error), c.watchReason);
    }
}

} // namespace
} // namespace tolmo
