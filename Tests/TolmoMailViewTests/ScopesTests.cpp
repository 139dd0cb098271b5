/*
 * Checks the scope that stands for one account or for all of them: its stored form, its fallback
 * when the account is gone, and the inbox it leads to. The inbox is looked up in a map from
 * account id to folder summaries and comes back as a MailListScope, or as nothing when no usable
 * inbox is found. The last test covers equality and hashing of that result type.
 */
#include "FolderFixtures.h"
#include "TolmoMail/Scopes/AccountScope.h"

#include <gtest/gtest.h>
#include <set>
#include <unordered_set>

using namespace tolmo;
using tolmo::testing::folder;

TEST(AccountScopeTest, StoredFormRoundTrips) {
    // "All accounts" is stored as no value and a single account as its id, so no id has to be set
    // aside to mean "all".
    EXPECT_EQ(AccountScope::fromStored(std::nullopt), AccountScope::all());
    EXPECT_EQ(AccountScope::fromStored(7), AccountScope::account(7));
    EXPECT_EQ(AccountScope::all().stored(), std::nullopt);
    EXPECT_EQ(AccountScope::account(7).stored(), 7);
}

TEST(AccountScopeTest, AScopeStandsWhileItsAccountIsThere) {
    // Account 7 is in the first list and stays; it is missing from the second, so the scope falls
    // back to all. "All" stands even when there are no accounts. The ids may come in a vector or a
    // set.
    EXPECT_EQ(AccountScope::account(7).standing(std::vector<std::int64_t>{1, 7}), AccountScope::account(7));
    EXPECT_EQ(AccountScope::account(7).standing(std::set<std::int64_t>{1, 2}), AccountScope::all());
    EXPECT_EQ(AccountScope::all().standing(std::vector<std::int64_t>{}), AccountScope::all());
}

TEST(AccountScopeTest, AnAccountsInboxIsItsFirstSelectableInbox) {
    // For account 7 the search passes over "Work" and takes folder 71. Account 10 has a selectable
    // inbox, but without an id no folder scope can point to it. Account 11 is not in the map,
    // which must give nothing rather than fail.
    const std::map<std::int64_t, std::vector<FolderSummary>> folders{
        {7,
         {folder({.id = 70, .path = "Work", .accountID = 7}),
          folder({.id = 71, .path = "INBOX", .role = FolderRole::inbox, .accountID = 7})}},
        {8,
         {folder({.id = 80, .path = "INBOX", .role = FolderRole::inbox, .selectable = false, .accountID = 8}),
          folder({.id = 81, .path = "Work", .accountID = 8})}},
        {9, {folder({.id = 90, .path = "Work", .accountID = 9})}},
        {10, {folder({.id = std::nullopt, .path = "INBOX", .role = FolderRole::inbox, .accountID = 10})}},
    };
    EXPECT_EQ(AccountScope::account(7).inbox(folders), MailListScope::folder(71));
    EXPECT_EQ(AccountScope::account(8).inbox(folders), std::nullopt) << "an unselectable inbox";
    EXPECT_EQ(AccountScope::account(9).inbox(folders), std::nullopt) << "no inbox at all";
    EXPECT_EQ(AccountScope::account(10).inbox(folders), std::nullopt) << "an inbox not stored yet";
    EXPECT_EQ(AccountScope::account(11).inbox(folders), std::nullopt) << "no folders delivered";
}

TEST(AccountScopeTest, AllAccountsHaveTheUnifiedInboxWhenAnyHasASelectableOne) {
    std::map<std::int64_t, std::vector<FolderSummary>> folders{
        {8,
         {folder(
             {.id = 80, .path = "INBOX", .role = FolderRole::inbox, .selectable = false, .accountID = 8})}},
    };
    EXPECT_EQ(AccountScope::all().inbox({}), std::nullopt);
    EXPECT_EQ(AccountScope::all().inbox(folders), std::nullopt);
    // One selectable inbox is enough for the unified one, although the inbox of account 8 still
    // cannot be selected.
    folders[9] = {folder({.id = 90, .path = "INBOX", .role = FolderRole::inbox, .accountID = 9})};
    EXPECT_EQ(AccountScope::all().inbox(folders), MailListScope::unified(FolderRole::inbox));
}

TEST(MailListScopeTest, ScopesAreEqualByCaseAndPayload) {
    EXPECT_NE(MailListScope::folder(3), MailListScope::unified(FolderRole::inbox));
    EXPECT_EQ(MailListScope::unified(FolderRole::sent), MailListScope::unified(FolderRole::sent));
    EXPECT_NE(MailListScope::unified(FolderRole::sent), MailListScope::unified(FolderRole::trash));
    // Equal scopes must also hash alike, or the two folder(3) entries would both stay and the size
    // would be 3.
    const std::unordered_set<MailListScope> scopes{MailListScope::folder(3), MailListScope::folder(3),
                                                   MailListScope::unified(FolderRole::inbox)};
    EXPECT_EQ(scopes.size(), 2u);
}
