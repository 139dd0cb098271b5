// What the shipped application trusts and where its tokens go: nothing of a test's loopback seams.

#include "ApplicationSeams.h"
#include "TolmoPlatform/SecretServiceStore.h"

#include <gtest/gtest.h>

namespace tolmo {
namespace {

TEST(ApplicationSeams, ProductionTrustsTheSystemAndSendsTokensToGoogleOnly) {
    const ApplicationSeams seams = ApplicationSeams::production();
    EXPECT_TRUE(seams.imap.trustAnchors.empty());
    EXPECT_EQ(seams.imap.tokenHosts, std::set<std::string>{"imap.gmail.com"});
    EXPECT_TRUE(seams.httpTrustAnchors.empty());
    EXPECT_FALSE(seams.allowLoopbackHTTP);
    EXPECT_NE(dynamic_cast<SecretServiceStore*>(seams.secrets.get()), nullptr)
        << "refresh tokens in the keyring";
}

} // namespace
} // namespace tolmo
