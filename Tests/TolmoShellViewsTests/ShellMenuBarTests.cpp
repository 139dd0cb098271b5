// The menu bar over the shell's window commands (stand-in mail and composer tables, the shipped
// shortcuts): the items, the chords in their text, the enabled rule and what choosing an item does.

#include "TolmoShell/Views/ShellMenuBar.h"
#include "TolmoShellTests/WindowFixture.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

namespace tolmo::testing {
namespace {

// WindowFixture is a base and bar a member, so commands and registry exist before the bar is built
// over them and are destroyed after it. The tests change the fixture's state (key window,
// selection, unread), refresh the bar and then read its items.
struct ShellMenuBarTest : ::testing::Test, WindowFixture {
    // bar is built before this body runs, so it is refreshed once the window has been made key;
    // the tests start from items worked out for a key main window.
    ShellMenuBarTest() {
        commands->setWindowIsKey(true);
        bar.refresh();
    }

    // Looks an item up by the start of its text, since a chord may follow the title after a tab.
    // The first match in menu order wins, separators are passed over, and nullptr means no such
    // item. The menu name has to be one the bar holds.
    QAction* item(const char* menu, const QString& startsWith) {
        for (QAction* action : bar.menu(QString::fromUtf8(menu))->actions())
            if (!action->isSeparator() && action->text().startsWith(startsWith))
                return action;
        return nullptr;
    }
    // Separators become "-", so one comparison covers the titles, their chords, their order and
    // the grouping.
    std::vector<QString> titles(const char* menu) {
        std::vector<QString> found;
        for (QAction* action : bar.menu(QString::fromUtf8(menu))->actions())
            found.push_back(action->isSeparator() ? QStringLiteral("-") : action->text());
        return found;
    }

    int shown = 0;
    int quits = 0;
    // The callbacks count instead of acting: shown and quits have their own counters, the log and
    // data ones use the fixture's ran table.
    ShellMenuBar bar{{commands, registry, [this] { ++shown; }, [this] { ++ran["log shown"]; },
                      [this] { ++ran["data shown"]; }, [this] { ++quits; }}};
};

TEST_F(ShellMenuBarTest, HoldsEachMenuWithItsItemsAndTheShippedChordsInTheirText) {
    std::vector<QString> menus;
    for (QAction* action : bar.actions())
        menus.push_back(action->text());
    EXPECT_EQ(menus, (std::vector<QString>{"tolmo", "File", "View", "Message", "Mailbox", "Help"}));
    EXPECT_EQ(titles("tolmo"), (std::vector<QString>{"About tolmo", "Check for Updates…", "-", "Settings…",
                                                     "Add Account…", "-", "Quit tolmo"}));
    EXPECT_EQ(titles("File"), (std::vector<QString>{"New Message\tCtrl+N"}));
    EXPECT_EQ(titles("View"),
              (std::vector<QString>{"Mail\tCtrl+1", "Calendar\tCtrl+2", "Tasks\tCtrl+3", "-",
                                    "Show Command Bar\tCtrl+K", "Hide Sidebar\tMeta+Ctrl+S"}));
    EXPECT_EQ(titles("Message"),
              (std::vector<QString>{"Reply\tCtrl+R", "Reply All\tCtrl+Shift+R", "Forward\tCtrl+Shift+F", "-",
                                    "Mark as Unread\tCtrl+Shift+U", "Flag\tCtrl+Shift+L", "-", "Delete",
                                    "Archive\tMeta+Ctrl+A", "Move to…"}));
    EXPECT_EQ(titles("Mailbox"), (std::vector<QString>{"Get All New Mail\tCtrl+Shift+N", "Go to Folder…", "-",
                                                       "Rebuild Folder"}));
    EXPECT_EQ(titles("Help"),
              (std::vector<QString>{"Keyboard Shortcuts", "-", "Show Log File", "Show Data Folder"}));
    // Qt draws what follows the tab in a menu text as the chord but binds no key to it. A shortcut
    // set on the action would let Qt trigger the item by itself.
    for (QAction* menu : bar.actions())
        for (QAction* action : menu->menu()->actions())
            EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString() << " holds a shortcut";
}

TEST_F(ShellMenuBarTest, AnItemIsEnabledWhenItsBindingWouldActOnTheKeyMainWindow) {
    EXPECT_TRUE(item("Message", "Delete")->isEnabled());
    // The tab ends the title here, as "Reply" alone is also the start of "Reply All".
    EXPECT_TRUE(item("Message", "Reply\t")->isEnabled());
    EXPECT_FALSE(item("Message", "Archive")->isEnabled()) << "no archive command in this window's table";
    EXPECT_FALSE(item("Message", "Forward")->isEnabled());
    EXPECT_FALSE(item("tolmo", "Check for Updates…")->isEnabled())
        << "no update check in this window's table";

    selection = false;
    bar.refresh();
    EXPECT_FALSE(item("Message", "Delete")->isEnabled()) << "no message is chosen";

    // A composer in front: every binding item is off and the pairs show their first titles; the items of
    // their own stay on.
    selection = true;
    unread = true;
    commands->setWindowIsKey(false);
    bar.refresh();
    // tolmo and Help are left out of this loop because they hold items that stay on; they are
    // checked below.
    for (const char* menu : {"File", "View", "Message", "Mailbox"})
        for (QAction* action : bar.menu(QString::fromUtf8(menu))->actions())
            if (!action->isSeparator())
                EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    EXPECT_NE(item("Message", "Mark as Read"), nullptr);
    // Nothing here has closed the sidebar, yet the title is no longer "Hide Sidebar": with no key
    // main window the item falls back to the first of its pair.
    EXPECT_NE(item("View", "Show Sidebar"), nullptr);
    for (const char* title : {"About tolmo", "Settings…", "Quit tolmo"})
        EXPECT_TRUE(item("tolmo", QString::fromUtf8(title))->isEnabled()) << title;
    EXPECT_FALSE(item("tolmo", "Add Account…")->isEnabled());
    for (QAction* action : bar.menu(QStringLiteral("Help"))->actions())
        EXPECT_TRUE(action->isSeparator() || action->isEnabled()) << action->text().toStdString();
}

TEST_F(ShellMenuBarTest, ChoosingAnItemActsAsItsKeyWouldOrDoesItsOwnThing) {
    item("Message", "Delete")->trigger();
    EXPECT_EQ(runs("message.delete"), 1);
    item("Message", "Mark as Unread")->trigger();
    EXPECT_EQ(runs("message.unread"), 1) << "the pair delivers the member it shows";
    item("Mailbox", "Get All New Mail")->trigger();
    EXPECT_EQ(runs("mail.get"), 1);

    commands->setWindowIsKey(false);
    item("Message", "Delete")->trigger();
    EXPECT_EQ(runs("message.delete"), 1) << "nothing acts while the main window is not key";
    item("Help", "Keyboard Shortcuts")->trigger();
    EXPECT_EQ(shown, 1) << "brought forward first";
    EXPECT_TRUE(commands->isShortcutOverviewOpen());
    item("tolmo", "About tolmo")->trigger();
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(shell.settingsShown());
    // About opens the settings and asks navigation for "about". That is the one request navigation
    // has seen, so opening the shortcut overview did not pass through it.
    EXPECT_EQ(navigation->shown, (std::vector<std::string>{"about"}));
    item("Help", "Show Data Folder")->trigger();
    EXPECT_EQ(runs("data shown"), 1);
    item("tolmo", "Quit tolmo")->trigger();
    EXPECT_EQ(quits, 1);
}

} // namespace
} // namespace tolmo::testing
