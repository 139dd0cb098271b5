/*
 * Checks the account chip through what a user sees of it: its title, its detail line and its popup
 * menu. Each test fills a fixed source with accounts, builds a chip over it and the fixture's
 * handlers, then reads the menu back as plain strings or triggers one of its items. Choices made
 * in the menu arrive in the source's list of choices, commands arrive in the fixture's counters,
 * and the chip is expected to follow the source in turn.
 */
#include "SampleMail.h"
#include "TolmoMail/Views/AccountChipView.h"

#include <QMenu>
#include <gtest/gtest.h>

using namespace tolmo;
using namespace tolmo::testing;

namespace {

class AccountChipViewTest : public ::testing::Test {
protected:
    AccountChipViewTest() {
        handlers.openSettings = [this] { ++settingsOpened; };
        handlers.manageAccounts = [this] { ++accountsManaged; };
        handlers.showShortcuts = [this] { ++shortcutsShown; };
        // Reads the flag when asked, so a test can turn it off after this constructor has run and
        // before its chip is made.
        handlers.canShowShortcuts = [this] { return canShowShortcuts; };
        // The stored "cmd+," comes back in the menu text as "Ctrl+,", after the tab that separates
        // an item's name from its shortcut.
        handlers.settingsShortcut = [] { return KeyChord::fromStoredText("cmd+,"); };
    }

    // Each item's text ("-" for a separator), "[x]" before the checked one, "(off)" after a disabled one.
    std::vector<std::string> items(AccountChipView& chip) {
        std::vector<std::string> out;
        for (auto* action : chip.preparedMenu().actions()) {
            if (action->isSeparator()) {
                out.push_back("-");
                continue;
            }
            std::string text = (action->isChecked() ? "[x] " : "") + action->text().toStdString();
            out.push_back(action->isEnabled() ? text : text + " (off)");
        }
        return out;
    }
    // The text must match whole, with the tab, the shortcut and a doubled "&" included; nullptr
    // when no item has it.
    QAction* item(AccountChipView& chip, const QString& text) {
        for (auto* action : chip.preparedMenu().actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    FixedChipSource source;
    MailSidebarHandlers handlers;
    bool canShowShortcuts = true;
    int settingsOpened = 0, accountsManaged = 0, shortcutsShown = 0;
};

TEST_F(AccountChipViewTest, WithoutAccountsItShowsAllAccountsAndTheCommands) {
    canShowShortcuts = false;
    AccountChipView chip(source, handlers);
    EXPECT_EQ(chip.title(), "All Accounts");
    EXPECT_EQ(chip.detail(), "0 accounts");
    EXPECT_FALSE(chip.showsAccountAvatar());
    EXPECT_EQ(chip.popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(items(chip), (std::vector<std::string>{"[x] All Accounts", "-", "Settings…\tCtrl+,",
                                                     "Manage Accounts…", "Keyboard Shortcuts (off)"}));
    // Triggering runs the item's command without opening the menu on screen.
    item(chip, "Settings…\tCtrl+,")->trigger();
    item(chip, "Manage Accounts…")->trigger();
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(accountsManaged, 1);
}

TEST_F(AccountChipViewTest, ChoosingAnAccountGoesToTheViewerAndTheFaceFollows) {
    source.setAccounts(sampleAccounts());
    AccountChipView chip(source, handlers);
    EXPECT_EQ(chip.detail(), "2 accounts");
    // A name's "&" is a character, not a mnemonic.
    EXPECT_EQ(items(chip),
              (std::vector<std::string>{"[x] All Accounts", "Priya Raman", "Priya && Family", "-",
                                        "Settings…\tCtrl+,", "Manage Accounts…", "Keyboard Shortcuts"}));

    item(chip, "Priya && Family")->trigger();
    // The menu does not just repaint the chip: the choice goes to the source, and the new title,
    // detail and avatar show that it came back.
    EXPECT_EQ(source.choices, std::vector{AccountScope::account(2)});
    EXPECT_EQ(chip.title(), "Priya & Family");
    EXPECT_EQ(chip.detail(), "priya.home@example.org");
    EXPECT_TRUE(chip.showsAccountAvatar());
    EXPECT_EQ(items(chip)[2], "[x] Priya && Family");
}

TEST_F(AccountChipViewTest, AChosenAccountThatIsGoneShowsAsAllAccountsWithoutChangingTheScope) {
    source.setAccounts(sampleAccounts());
    source.setScope(AccountScope::account(2));
    AccountChipView chip(source, handlers);
    // Account 2 goes away while it is still the scope and the chip already exists, so the chip
    // must notice the change by itself.
    source.setAccounts({sampleAccounts()[0]});
    EXPECT_EQ(chip.title(), "All Accounts");
    EXPECT_EQ(chip.detail(), "1 account");
    EXPECT_FALSE(chip.showsAccountAvatar());
    EXPECT_EQ(items(chip)[0], "[x] All Accounts");
    // Falling back to all accounts is a matter of display only: the stored scope still names
    // account 2 and no choice is recorded.
    EXPECT_EQ(source.accountScope(), AccountScope::account(2));
    EXPECT_TRUE(source.choices.empty());
}

} // namespace
