// What the shipped application trusts and where its tokens go: nothing of a test's loopback seams.

#include "ApplicationSeams.h"
#include "TolmoGoogle/GoogleClient.h"
#include "TolmoPlatform/SecretServiceStore.h"

#include <gtest/gtest.h>

namespace tolmo {
namespace {

TEST(ApplicationSeams, ProductionTrustsTheSystemAndSendsTokensToGoogleOnly) {
    const ApplicationSeams seams = ApplicationSeams::production();
    EXPECT_TRUE(seams.imap.trustAnchors.empty());
    EXPECT_EQ(seams.imap.tokenHosts, std::set<std::string>{"imap.gmail.com"});
    EXPECT_EQ(seams.google.calendar, "https://www.googleapis.com/calendar/v3");
    EXPECT_EQ(seams.google.tasks, "https://tasks.googleapis.com/tasks/v1");
    EXPECT_TRUE(seams.httpTrustAnchors.empty());
    EXPECT_FALSE(seams.allowLoopbackHTTP);
    EXPECT_NE(dynamic_cast<SecretServiceStore*>(seams.secrets.get()), nullptr)
        << "refresh tokens in the keyring";
}

// Whatever a client file says, the shipped seams send its secret and the account's tokens to Google only.
TEST(ApplicationSeams, ProductionRefusesAClientFileNamingAnotherTokenHost) {
    const ApplicationSeams seams = ApplicationSeams::production();
    const std::string file = R"({"installed": {"client_id": "id", "client_secret": "secret",
        "auth_uri": "https://accounts.google.com/o/oauth2/auth", "token_uri": "https://tokens.example.net/token"}})";
    try {
        GoogleClient::read(file, seams.allowLoopbackHTTP);
        FAIL() << "read";
    } catch (const ClientReadError& error) {
        EXPECT_EQ(error, ClientReadError::foreignEndpoint("token_uri", "tokens.example.net"));
    }
}

} // namespace
} // namespace tolmo
