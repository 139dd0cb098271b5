/*
 * Fixes the sentences that the Google error types show to the user, their type names and the rules
 * of their equality. Each error is made through its factory or constructor and asked directly, so
 * nothing here needs a server. Other code and tests compare these texts and values exactly, so a
 * change of wording shows up here first.
 */
#include "TolmoGoogle/GoogleErrors.h"

#include <gtest/gtest.h>

namespace tolmo {
namespace {

TEST(GoogleErrors, SentencesTheUserReads) {
    struct Case {
        std::string sentence;
        std::string expected;
    };
    // For the failed errors the server's text wins when there is any, and the status is then left
    // out: status 0 with "Not Found" gives only the text. With an empty text the sentence falls
    // back to the status, as in "answered with status 404".
    const Case cases[] = {
        {TokenError::signInRequired("Ada@Example.com").userMessage(),
         "Google no longer accepts the saved sign-in for Ada@Example.com. Add the account again to sign in."},
        {AccessError::clientMissing().userMessage(),
         "The Google client file is missing. Add the account again to choose it."},
        {CalendarError::failed(0, "Not Found").userMessage(), "Google Calendar said: Not Found"},
        {CalendarError::failed(404, "").userMessage(), "Google Calendar answered with status 404."},
        {CalendarError::syncTokenExpired().userMessage(), "Google asked for the calendar to be read afresh."},
        {TasksError::failed(503, "").userMessage(), "Google Tasks answered with status 503."},
        {TasksError::failed(400, "Invalid task.").userMessage(), "Google Tasks said: Invalid task."},
        {ExchangeError::failed(400, "").userMessage(), "Google's sign-in answered with status 400."},
        {ExchangeError::failed(401, "Unauthorized").userMessage(), "Google's sign-in said: Unauthorized"},
        // A single blank is a message; the server's text is kept as it is.
        {ExchangeError::failed(500, " ").userMessage(), "Google's sign-in said:  "},
        {ExchangeError::grantRefused().userMessage(), "Google refused the saved sign-in."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.sentence, c.expected);
}

TEST(GoogleErrors, TypeNamesAndEquality) {
    // The type name has an outer name before the dot, which is not the C++ class name alone.
    EXPECT_EQ(TokenError::signInRequired("a").typeName(), "AccessTokenProvider.TokenError");
    EXPECT_EQ(KeychainError(-25291).typeName(), "TokenStore.KeychainError");
    EXPECT_EQ(ExchangeError::failed(400, "x"), ExchangeError::failed(400, "x"));
    EXPECT_FALSE(ExchangeError::failed(400, "x") == ExchangeError::failed(401, "x"));
    // The kind takes part in equality: a refused grant differs from a failure even when that
    // failure has status 0 and no text. Status and field name count as well.
    EXPECT_FALSE(ExchangeError::grantRefused() == ExchangeError::failed(0, ""));
    EXPECT_EQ(SignInError::declined("access_denied"), SignInError::declined("access_denied"));
    EXPECT_FALSE(ListenError::closed() == ListenError::couldNotListen());
    EXPECT_FALSE(ClientReadError::missingField("client_id") == ClientReadError::missingField("auth_uri"));
}

} // namespace
} // namespace tolmo
