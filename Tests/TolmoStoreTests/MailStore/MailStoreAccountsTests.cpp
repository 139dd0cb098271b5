/*
 * Checks how accounts are added, listed, changed and removed, looking both at the database rows
 * and at the directory tree that goes with them. Tests drive the store through `run`, which waits
 * for its awaitable calls, and then compare what the store gives back with the files below the
 * root. Cases that must change nothing take a listing of the tree beforehand and compare it
 * afterwards.
 */
#include "MailStore/MailStoreFixture.h"

#include <gmock/gmock.h>

using namespace tolmo;
using namespace tolmo::testing;
using ::testing::ElementsAre;

namespace {

struct MailStoreAccountsTest : ::testing::Test, MailStoreFixture {
    std::int64_t accountCount() const {
        return *database->writer().readNow(
            [](Connection& db) { return db.fetchValue<std::int64_t>("SELECT COUNT(*) FROM account"); });
    }
    // Gives the reason an update was refused. An update that succeeds is recorded as a failure
    // before the empty case is returned, since that value could equal the expected one; errors of
    // other types pass through to the test.
    MailStore::AccountUpdateError::Case updateFailure(const AccountRecord& account) const {
        try {
            run(store.updateAccount(account));
        } catch (const MailStore::AccountUpdateError& error) {
            return error.which();
        }
        ADD_FAILURE() << "the update did not fail";
        return {};
    }
};

TEST_F(MailStoreAccountsTest, AddingAKnownAddressGivesTheStoredAccountAndOnlyTheExactAddressCounts) {
    auto first = run(store.addAccount(AccountRecord::gmail("me@x.org", 1)));
    // The second record carries the time 2, but the stored account comes back with 1: a known
    // address is looked up and its row is not rewritten.
    auto again = run(store.addAccount(AccountRecord::gmail("me@x.org", 2)));
    EXPECT_EQ(again, first);
    EXPECT_EQ(again.createdAt, 1);
    EXPECT_EQ(accountCount(), 1);

    // A different capital letter makes a different address here, so a second row appears.
    auto otherCase = run(store.addAccount(AccountRecord::gmail("Me@x.org", 3)));
    EXPECT_NE(otherCase.id, first.id);
    EXPECT_EQ(accountCount(), 2);
    EXPECT_EQ(run(store.account(*first.id)), first);
    EXPECT_EQ(run(store.account(999)), std::nullopt);
}

TEST_F(MailStoreAccountsTest, AccountsComeInShownNameOrderNotRowOrder) {
    auto b = AccountRecord::gmail("b@x.org", 0);
    b.displayName = "Zed";
    run(store.addAccount(b));
    run(store.addAccount(AccountRecord::gmail("c@x.org", 0)));
    run(store.addAccount(AccountRecord::gmail("a10@x.org", 0)));
    run(store.addAccount(AccountRecord::gmail("a9@x.org", 0)));
    std::vector<std::string> addresses;
    for (const auto& account : run(store.accounts()))
        addresses.push_back(account.address);
    EXPECT_THAT(addresses, ElementsAre("a9@x.org", "a10@x.org", "c@x.org", "b@x.org"));
}

TEST_F(MailStoreAccountsTest, UpdatingWithTheSameAddressRewritesTheRowAndLeavesTheTree) {
    auto account = run(store.addAccount(AccountRecord::gmail("me@x.org", 0)));
    addFolder(*account.id, "INBOX");
    const auto before = filesBelow(root);
    account.displayName = "Me";
    run(store.updateAccount(account));
    EXPECT_EQ(run(store.account(*account.id)), account);
    EXPECT_EQ(filesBelow(root), before);
}

TEST_F(MailStoreAccountsTest, UpdatingToAFreeAddressMovesTheAccountDirectory) {
    auto account = run(store.addAccount(AccountRecord::gmail("me@x.org", 0)));
    addFolder(*account.id, "INBOX");
    account.address = "new@x.org";
    run(store.updateAccount(account));
    EXPECT_FALSE(std::filesystem::exists(tree.accountURL("me@x.org")));
    // The INBOX made under the old address is found under the new one, so the directory moved with
    // its contents instead of being made afresh.
    EXPECT_TRUE(tree.listing({"new@x.org", "INBOX"}).has_value());
    EXPECT_EQ(run(store.account(*account.id))->address, "new@x.org");
}

TEST_F(MailStoreAccountsTest, AnUpdateThatCannotBeStoredSaysWhyAndChangesNothing) {
    auto mine = run(store.addAccount(AccountRecord::gmail("me@x.org", 0)));
    run(store.addAccount(AccountRecord::gmail("other@x.org", 0)));
    addFolder(*mine.id, "INBOX");
    const auto before = filesBelow(root);

    auto taken = mine;
    taken.address = "other@x.org";
    EXPECT_EQ(updateFailure(taken), MailStore::AccountUpdateError::Case::addressTaken);
    // Its address is a stored one, but without an id the record points to no row, so the answer is
    // notStored.
    auto withoutID = AccountRecord::gmail("me@x.org", 0);
    EXPECT_EQ(updateFailure(withoutID), MailStore::AccountUpdateError::Case::notStored);
    auto unknown = withoutID;
    // The address still belongs to the first account, yet the id is unknown: the missing row is
    // reported ahead of the taken address.
    unknown.id = 999;
    EXPECT_EQ(updateFailure(unknown), MailStore::AccountUpdateError::Case::notStored);

    EXPECT_EQ(run(store.account(*mine.id)), mine);
    EXPECT_EQ(filesBelow(root), before);
}

TEST_F(MailStoreAccountsTest, RemovingAnAccountTakesItsRowsAndDirectory) {
    const auto gone = addAccount("me@x.org");
    const auto kept = addAccount("other@x.org");
    const auto inbox = addFolder(gone, "INBOX");
    addFolder(kept, "INBOX");
    insert(inbox, {incoming(1, "mid:a", 0, "Subject: a\r\n\r\n")});
    execute("INSERT INTO identity (id, address, defaultSendAccountID, preferSameAccountForReply) VALUES (1, "
            "'me@x.org', " +
            std::to_string(gone) + ", 0)");

    // Removing an id that has no row is accepted quietly and touches neither account.
    run(store.removeAccount(999));
    EXPECT_EQ(accountCount(), 2);

    run(store.removeAccount(gone));
    EXPECT_EQ(run(store.account(gone)), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(tree.accountURL("me@x.org")));
    EXPECT_TRUE(std::filesystem::exists(tree.accountURL("other@x.org")));
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(run(store.folders(gone)).size(), 0u);
    // The identity outlives the account it sent from by default; its reference becomes NULL. The
    // query gives an optional, so a deleted identity row would fail this comparison too.
    EXPECT_EQ(database->writer().readNow([](Connection& db) {
        return db.fetchValue<bool>("SELECT defaultSendAccountID IS NULL FROM identity");
    }),
              true);

    // An account whose directory was never made still goes.
    const auto bare = addAccount("bare@x.org");
    run(store.removeAccount(bare));
    EXPECT_EQ(run(store.account(bare)), std::nullopt);
}

TEST_F(MailStoreAccountsTest, AddressesAreTheAccountsOwnThenItsIdentitiesWithoutBlanksOrRepeats) {
    const auto id = addAccount("Me@x.org");
    const auto other = addAccount("other@x.org");
    const std::string account = std::to_string(id);
    // Identity 1 repeats the account's own address in capitals, 2 is blank, 3 has spaces around
    // it, 4 differs from 3 in case and spaces, and 5 belongs to the other account.
    execute("INSERT INTO identity (id, address, preferSameAccountForReply) VALUES"
            " (1, 'ME@X.ORG', 0), (2, ' \n', 0), (3, '  alias@x.org ', 0), (4, 'Alias@x.org', 0), (5, "
            "'x@y.org', 0);"
            "INSERT INTO identityAccount (identityID, accountID, canSend) VALUES"
            " (3, " +
            account + ", 1), (1, " + account + ", 1), (2, " + account + ", 1), (4, " + account +
            ", 1), (5, " + std::to_string(other) + ", 1);");
    EXPECT_THAT(run(store.addresses(id)), ElementsAre("Me@x.org", "  alias@x.org ", "Alias@x.org"));

    // The other account now has two identities, 5 and 1. Once it is removed, asking for its
    // addresses gives an empty list, not an error and not the leftover identities.
    execute("INSERT INTO identityAccount (identityID, accountID, canSend) VALUES (1, " +
            std::to_string(other) + ", 1)");
    run(store.removeAccount(other));
    EXPECT_THAT(run(store.addresses(other)), ElementsAre());
}

} // namespace
