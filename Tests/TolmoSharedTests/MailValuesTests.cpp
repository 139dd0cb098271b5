/*
 * Checks the small mail value types: the text form of enums, the order of folder roles and the
 * equality of credentials. Text forms must survive a round trip, because an unknown spelling gives
 * no value at all instead of a default.
 */
#include "TolmoShared/MailValues.h"

#include <gtest/gtest.h>

namespace tolmo {
namespace {

TEST(MailValues, RawValuesMatchExactly) {
    EXPECT_EQ(fromRawValue<AccountKind>("gmail"), AccountKind::gmail);
    // Matching is case-sensitive, so a differently written name is unknown.
    EXPECT_EQ(fromRawValue<AccountKind>("Gmail"), std::nullopt);
    EXPECT_EQ(fromRawValue<TransportSecurity>("startTLS"), TransportSecurity::startTLS);
    EXPECT_EQ(fromRawValue<TransportSecurity>("TLS"), std::nullopt);
    // Every role must come back from its own text, which also fails if two roles share one.
    for (FolderRole role : allFolderRoles) EXPECT_EQ(fromRawValue<FolderRole>(rawValue(role)), role);
    EXPECT_EQ(rawValue(FolderRole::allMail), "allMail");
}

TEST(MailValues, RolesOrderByPosition) {
    EXPECT_LT(FolderRole::inbox, FolderRole::sent);
    EXPECT_LT(FolderRole::junk, FolderRole::trash);
    // The order is strict: a role is not less than itself, as sorting requires.
    EXPECT_FALSE(FolderRole::drafts < FolderRole::drafts);
    EXPECT_EQ(allFolderRoles.front(), FolderRole::inbox);
    EXPECT_EQ(allFolderRoles.back(), FolderRole::trash);
}

TEST(MailValues, CredentialsCompareByCaseAndStrings) {
    MailCredential a = PasswordCredential{"u", "one"};
    MailCredential b = PasswordCredential{"u", "two"};
    // Holds the same two strings as the first credential, but the kind takes part in the
    // comparison, so they are not equal.
    MailCredential c = OAuthCredential{"u", "one"};
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a, MailCredential(PasswordCredential{"u", "one"}));
    EXPECT_TRUE(hasCalendarsAndTasks(AccountKind::gmail));
    EXPECT_FALSE(hasCalendarsAndTasks(AccountKind::imap));
}

} // namespace
} // namespace tolmo
