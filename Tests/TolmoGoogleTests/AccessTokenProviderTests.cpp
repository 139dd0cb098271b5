/*
 * Tests how access tokens are served from memory, refreshed through a fake Google or refused, and
 * how refresh tokens are kept per service and address. The fixture builds one provider over the
 * harness's store, transport and clock. A provider test seeds the store or the provider's memory,
 * asks for a token on the harness's loop, then counts requests at the fake and lookups in the
 * secret store. Those counts tell a cached answer from a refreshed one. The last test uses the
 * store alone, with no provider.
 */
#include "TokenHarness.h"
#include "TolmoGoogle/AccessTokenProvider.h"

namespace tolmo {
namespace {

using namespace std::chrono_literals;
using testing::FakeResponse;

class Provider : public testing::TokenHarness {
protected:
    const std::string address = "ada@example.com";
    std::shared_ptr<AccessTokenProvider> shared =
        std::make_shared<AccessTokenProvider>(loop.get_executor(), google.client(), store, transport, now);
    // Refers to the object that shared owns, so it must stay declared after shared: members are
    // initialised in declaration order.
    AccessTokenProvider& provider = *shared;

    std::string token(const std::string& who) {
        return run([&] { return provider.accessToken(who); });
    }
    std::string token() { return token(address); }

    // The expiry is counted from the harness's clock, so a negative value gives a token that has
    // already run out.
    GoogleTokens expiringIn(std::chrono::seconds left, std::string access = "cached") {
        return {std::move(access), now() + left, std::nullopt, std::nullopt};
    }
};

TEST_F(Provider, TenRequestsAtOnceShareOneRefresh) {
    store.save(google.issueRefreshToken(), address);
    auto results = concurrently(10, [&] { return provider.accessToken(address); });
    // Asserted, not just expected, because results[0] is read next.
    ASSERT_EQ(results.size(), 10u);
    EXPECT_EQ(results[0].rfind("ya29.access-", 0), 0u) << results[0];
    for (const auto& result : results)
        EXPECT_EQ(result, results[0]);
    EXPECT_EQ(google.tokenRequests(), 1u);
    // The callers share the keyring read as well as the request.
    EXPECT_EQ(secrets->lookupCount(), 1);
    // Now cached: no keyring read and no request.
    EXPECT_EQ(token(), results[0]);
    EXPECT_EQ(google.tokenRequests(), 1u);
    EXPECT_EQ(secrets->lookupCount(), 1);
}

TEST_F(Provider, TwoAddressesRefreshSeparately) {
    store.save(google.issueRefreshToken(), "a@example.com");
    store.save(google.issueRefreshToken(), "b@example.com");
    // The callable takes no argument, so the counter gives its first call one address and later
    // calls the other.
    int turn = 0;
    auto results = concurrently(
        2, [&] { return provider.accessToken(turn++ == 0 ? "a@example.com" : "b@example.com"); });
    EXPECT_NE(results[0], results[1]);
    EXPECT_EQ(google.tokenRequests(), 2u);
}

TEST_F(Provider, ServesACachedTokenOnlyWithMoreThanSixtySecondsLeft) {
    store.save(google.issueRefreshToken(), address);
    struct Case {
        std::chrono::seconds left;
        bool refreshes;
    };
    // The limit is strict: 61 seconds left is served from memory, exactly 60 is already refreshed.
    const Case cases[] = {{3000s, false}, {61s, false}, {60s, true}, {30s, true}, {-10s, true}};
    for (const auto& c : cases) {
        // Overwrites whatever the previous case left in memory, a refreshed token included, so
        // each case starts from "cached".
        run([&] { return provider.remember(expiringIn(c.left), address); });
        auto before = google.tokenRequests();
        std::string given = token();
        EXPECT_EQ(given == "cached", !c.refreshes) << c.left.count();
        EXPECT_EQ(google.tokenRequests() - before, c.refreshes ? 1u : 0u) << c.left.count();
    }
    // A refreshed token lives 3599 seconds from the moment the request left.
    auto refreshed = token();
    // 3538 seconds later 61 of the 3599 are left and the token still serves. One second more
    // leaves 60, and it is replaced.
    seconds += 3599 - 61;
    EXPECT_EQ(token(), refreshed);
    seconds += 1;
    EXPECT_NE(token(), refreshed);
}

TEST_F(Provider, InvalidateForcesARefresh) {
    store.save(google.issueRefreshToken(), address);
    run([&] { return provider.remember(expiringIn(3000s), address); });
    // With 3000 seconds left the token would have been served from memory, so only the
    // invalidation can cause the request counted below.
    run([&] { return provider.invalidate(address); });
    EXPECT_NE(token(), "cached");
    EXPECT_EQ(google.tokenRequests(), 1u);
}

TEST_F(Provider, NoStoredTokenMeansSignInWithoutAnyRequest) {
    // Without a refresh token there is nothing to send, so all three callers get the sign-in error
    // and the fake hears nothing.
    EXPECT_EQ(
        concurrently(3, [&] { return provider.accessToken(address); }),
        std::vector<std::string>(3, "error: Google no longer accepts the saved sign-in for ada@example.com. "
                                    "Add the account again to sign in."));
    EXPECT_EQ(google.tokenRequests(), 0u);
}

TEST_F(Provider, RefusedGrantMeansSignInAndKeepsTheKeyringItem) {
    std::string refreshToken = google.issueRefreshToken();
    store.save(refreshToken, address);
    google.revoke(refreshToken);
    try {
        token();
        FAIL() << "no error";
    } catch (const TokenError& error) {
        EXPECT_EQ(error, TokenError::signInRequired(address));
    }
    // The refusal is reported but the stored item is left alone; deleting it is not the provider's
    // decision.
    EXPECT_EQ(store.token(address), refreshToken);
    EXPECT_EQ(google.tokenRequests(), 1u);
}

TEST_F(Provider, FailedRefreshFailsEveryWaiterAndTheNextRequestTriesAgain) {
    store.save(google.issueRefreshToken(), address);
    // Ten seconds is under the limit, so a refresh is due. When it fails, callers must get the
    // error and not the stale token.
    run([&] { return provider.remember(expiringIn(10s, "stale"), address); });
    google.answerRefreshesWith(FakeResponse::json(503, "<html>busy</html>"));
    EXPECT_EQ(concurrently(4, [&] { return provider.accessToken(address); }),
              std::vector<std::string>(4, "error: Google's sign-in answered with status 503."));
    EXPECT_EQ(google.tokenRequests(), 1u);
    // Lets the fake answer by itself again. The second request counted below shows that the
    // failure was not remembered.
    google.answerRefreshesWith(std::nullopt);
    EXPECT_NE(token(), "stale");
    EXPECT_EQ(google.tokenRequests(), 2u);
}

TEST_F(Provider, ARotatedRefreshTokenDoesNotReplaceTheStoredOne) {
    std::string refreshToken = google.issueRefreshToken();
    store.save(refreshToken, address);
    google.giveNewRefreshTokenOnRefresh(true);
    token();
    EXPECT_EQ(store.token(address), refreshToken);
}

TEST_F(Provider, KeyringFailureIsPassedOn) {
    secrets->failWith(SecretStore::notAvailable);
    EXPECT_THROW(token(), KeychainError);
    EXPECT_EQ(google.tokenRequests(), 0u);
}

TEST(TokenStore, ItemsByServiceAndExactAddress) {
    auto secrets = std::make_shared<InMemorySecretStore>();
    // Both stores write to the same secrets, so only the service name keeps their items apart.
    TokenStore store("app.tolmo.client", secrets), other("another.app", secrets);
    EXPECT_EQ(store.token("ada@example.com"), std::nullopt);
    store.save("one", "ada@example.com");
    store.save("two", "ada@example.com");
    // Differs from the first address only in the capital A, which makes it a separate item. The
    // non-ASCII bytes must come back unchanged.
    store.save("\xC3\xA9t\xC3\xA9", "Ada@example.com");
    EXPECT_EQ(store.token("ada@example.com"), "two");
    EXPECT_EQ(store.token("Ada@example.com"), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(other.token("ada@example.com"), std::nullopt);
    // Three saves leave two items, because "two" replaced "one".
    EXPECT_EQ(secrets->itemCount(), 2u);
    other.remove("ada@example.com");
    store.remove("ada@example.com");
    // Removing an item that is already gone is not an error.
    store.remove("ada@example.com");
    EXPECT_EQ(store.token("ada@example.com"), std::nullopt);
    EXPECT_EQ(store.token("Ada@example.com"), "\xC3\xA9t\xC3\xA9");
    secrets->failWith(SecretStore::refused);
    // The lambda turns the exception into a value that can be compared. If nothing is thrown it
    // gives an empty optional, and the comparison fails.
    EXPECT_EQ(std::optional<KeychainError>(KeychainError(SecretStore::refused)),
              [&]() -> std::optional<KeychainError> {
                  try {
                      store.save("x", "y");
                  } catch (const KeychainError& error) {
                      return error;
                  }
                  return std::nullopt;
              }());
    EXPECT_THROW(store.remove("y"), KeychainError);
    EXPECT_THROW(store.token("y"), KeychainError);
}

} // namespace
} // namespace tolmo
