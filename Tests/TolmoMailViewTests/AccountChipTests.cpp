/*
 * Checks three pure mappings behind the account chip and the health line below it: accounts to
 * menu items and titles, a scope to its caption, and a health status to one line of text. Nothing
 * here needs a store or a window, since the account records are built in place. Items carry only a
 * scope or a command, so a title is looked up again in the same account list that produced the
 * items.
 */
#include "TolmoMail/Sidebar/AccountChip.h"
#include "TolmoMail/Sidebar/AccountHealthLine.h"
#include "TolmoTestSupport/AccountRecords.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tolmo {
namespace {

using AccountChip::Caption;
using AccountChip::Item;
using testing::account;
using ::testing::ElementsAre;

// The fixed tail of the menu. Index 0 is the divider, which has no title and so shows up as
// nullopt in the title lists below.
const std::vector<Item> commands{Item::divider(), Item::settings(), Item::manageAccounts(),
                                 Item::keyboardShortcuts()};

TEST(AccountChip, MenuListsEveryStoredAccountThenTheCommands) {
    // Builds the items and titles them from one list, so position n of the result is the title of
    // menu item n.
    auto titles = [](const std::vector<AccountRecord>& accounts) {
        std::vector<std::optional<std::string>> result;
        for (const Item& item : AccountChip::items(accounts))
            result.push_back(AccountChip::title(item, accounts));
        return result;
    };
    // With no account the "All Accounts" entry and the commands remain, so the menu is not empty.
    EXPECT_THAT(titles({}), ElementsAre("All Accounts", std::nullopt, "Settings\u2026",
                                        "Manage Accounts\u2026", "Keyboard Shortcuts"));
    // Ids run 4, none, 2, 3 to show two rules at once: input order is kept rather than sorted by
    // id, and the account without an id gets no item because a scope needs one.
    const std::vector<AccountRecord> accounts{account(4, "ada@x.org", "Ada"),
                                              account(std::nullopt, "new@x.org"), account(2, "bob@x.org"),
                                              account(3, "eve@x.org", "")};
    EXPECT_THAT(AccountChip::items(accounts),
                ElementsAre(Item::scope(AccountScope::all()), Item::scope(AccountScope::account(4)),
                            Item::scope(AccountScope::account(2)), Item::scope(AccountScope::account(3)),
                            commands[0], commands[1], commands[2], commands[3]));
    EXPECT_THAT(titles(accounts),
                ElementsAre("All Accounts", "Ada", "bob@x.org", "", std::nullopt, "Settings\u2026",
                            "Manage Accounts\u2026", "Keyboard Shortcuts"));
    // Id 9 is not in the list, so there is no title rather than a made-up one.
    EXPECT_EQ(AccountChip::title(Item::scope(AccountScope::account(9)), accounts), std::nullopt);
}

TEST(AccountChip, CaptionOfTheChosenScope) {
    const std::vector<AccountRecord> two{account(1, "ada@x.org", "Ada"), account(2, "bob@x.org")};
    struct Case {
        const char* name;
        AccountScope scope;
        std::vector<AccountRecord> accounts;
        Caption caption;
    };
    // The count covers each record, even one without an id that the menu leaves out: two records
    // give "2 accounts". A scope whose account has gone, such as id 7 here, gets the caption of
    // all accounts.
    for (const Case& c : std::vector<Case>{
             {"no accounts", AccountScope::all(), {}, {"All Accounts", "0 accounts", std::nullopt}},
             {"one account", AccountScope::all(), {two[1]}, {"All Accounts", "1 account", std::nullopt}},
             {"an account without an id still counts",
              AccountScope::all(),
              {two[0], account(std::nullopt, "new@x.org")},
              {"All Accounts", "2 accounts", std::nullopt}},
             {"a named account", AccountScope::account(1), two, {"Ada", "ada@x.org", "ada@x.org"}},
             {"an unnamed account", AccountScope::account(2), two, {"bob@x.org", "bob@x.org", "bob@x.org"}},
             {"an account no longer listed",
              AccountScope::account(7),
              two,
              {"All Accounts", "2 accounts", std::nullopt}},
         })
        EXPECT_EQ(AccountChip::caption(c.scope, c.accounts), c.caption) << c.name;
}

TEST(AccountHealthLine, ShowsAFailedReachOrALateWatchOnly) {
    struct Case {
        AccountReach reach;
        AccountWatch watch;
        std::optional<std::string> text;
    };
    // A failed reach wins and its text is shown unchanged, whatever the watch says. A watch that
    // is unavailable counts only once the account was reached, and its reason then follows "New
    // mail arrives late: ". The other pairs give no line.
    for (const Case& c : std::vector<Case>{
             {AccountReach::failed("The server could not be reached."), AccountWatch::unavailable("no IDLE"),
              "The server could not be reached."},
             {AccountReach::failed("Sign-in failed."), AccountWatch::watching(), "Sign-in failed."},
             {AccountReach::notTried(), AccountWatch::unavailable("no IDLE"), std::nullopt},
             {AccountReach::reached(), AccountWatch::unavailable("the server does not offer IDLE"),
              "New mail arrives late: the server does not offer IDLE"},
             {AccountReach::reached(), AccountWatch::watching(), std::nullopt},
             {AccountReach::reached(), AccountWatch::notTried(), std::nullopt},
         })
        EXPECT_EQ(AccountHealthLine::text({c.reach, c.watch}), c.text);
    EXPECT_EQ(AccountHealthLine::text(AccountHealthStatus::notTried()), std::nullopt);
}

} // namespace
} // namespace tolmo
