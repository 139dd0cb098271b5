/*
 * Checks the sidebar's handlers against a made-up main window. The window's commands come from a
 * callback that reads the offered map anew, so a test changes what the window offers by changing
 * that map. Handlers look a command up by id, ask it for a reason not to run, and then run it,
 * seed the command bar or show a toast. What they did is read back from the runs, journal and
 * seeded members.
 */
#include "TolmoCommon/Keyboard/ShortcutRegistry.h"
#include "TolmoKeyboardTests/ShortcutBindingsTesting.h"
#include "TolmoMail/Sidebar/MailSidebarHandlers.h"
#include "TolmoPlatform/ManualClock.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

using namespace tolmo;
using namespace tolmo::testing;

namespace {

// The order of the members matters: settings needs the temporary folder, toasts the clock and the
// loop, and handlers everything above it, and members are built in the order they are declared.
struct MailSidebarHandlersTest : ::testing::Test {
    TemporaryDirectory folder;
    SettingsStore settings = SettingsStore::open(folder.path() / "defaults.json");
    boost::asio::io_context loop;
    ManualClock clock;
    std::shared_ptr<Toasts> toasts = std::make_shared<Toasts>(clock, loop.get_executor());
    ShortcutRegistry shortcuts{
        {binding("settings.open", {",", "cmd+,"}), binding("help.open", {"?"})}, {}, settings};

    // The window's commands: each offered one says whether it can run and counts its runs.
    std::map<std::string, std::optional<std::string>> offered;
    // Counts by command id. Reading an id that never ran gives 0, because operator[] adds a
    // missing entry with that value.
    std::map<std::string, int> runs;
    std::vector<std::string> journal;
    // Records each call to seed the command bar instead of opening one, the value included.
    std::vector<std::pair<std::string, std::optional<CommandValue>>> seeded;

    MailSidebarHandlers handlers = MailSidebarHandlers::over({
        .bindings =
            [this] {
                // Built from the current map on each call; a command whose entry is nullopt has no
                // reason against it and can run.
                std::vector<CommandBinding> bindings;
                for (const auto& [id, reason] : offered)
                    bindings.emplace_back(
                        AppCommand{CommandID(id), id, std::nullopt, {}, {}, id, {}},
                        [this, id](const CommandArguments&) { ++runs[id]; },
                        CommandBinding::Options{.unavailableReason = [reason] { return reason; }});
                return bindings;
            },
        .openSettings = [this] { journal.push_back("open settings"); },
        .selectAccountsSection = [this] { journal.push_back("select accounts"); },
        .seedCommandBar =
            [this](const CommandID& id, std::optional<CommandValue> value) {
                seeded.emplace_back(id.rawValue, value);
            },
        .shortcuts = shortcuts,
        .toasts = toasts,
    });
    // Gives an empty text when no toast is on show, so a check fails plainly instead of reading a
    // null toast.
    std::string toast() const { return toasts->current() ? toasts->current()->message : ""; }
};

TEST_F(MailSidebarHandlersTest, TheMainWindowCreatesNoFoldersYet) {
    EXPECT_EQ(handlers.newFolderUnavailableReason(), "New folders arrive in a later version.");
    handlers.newFolder(CommandValue{"Work", "7", std::nullopt});
    EXPECT_EQ(toast(), "New folders arrive in a later version.");
    // Clears the first toast so that the next check can pass only if the second call shows one of
    // its own.
    toasts->dismiss(toasts->current()->id);
    handlers.newFolder(std::nullopt);
    EXPECT_EQ(toast(), "New folders arrive in a later version.");
    // A command that is not offered must not reach the command bar, with or without a folder.
    EXPECT_TRUE(seeded.empty());

    // A window that offers the command seeds the bar while it can run, and says why not otherwise.
    offered["folder.create"] = "The server is not reachable.";
    EXPECT_EQ(handlers.newFolderUnavailableReason(), "The server is not reachable.");
    offered["folder.create"] = std::nullopt;
    EXPECT_EQ(handlers.newFolderUnavailableReason(), std::nullopt);
    handlers.newFolder(CommandValue{"Work", "7", std::nullopt});
    ASSERT_EQ(seeded.size(), 1u);
    EXPECT_EQ(seeded[0].first, "folder.create");
    // The folder passed in arrives with its reference, so the bar can start from that folder.
    EXPECT_EQ(seeded[0].second->reference, "7");
}

TEST_F(MailSidebarHandlersTest, WindowCommandsRunOnlyWhenOfferedAndAvailable) {
    struct Case {
        const char* name;
        // The two levels differ: nullopt leaves the outer one empty, while
        // std::optional<std::string>() fills it with an empty reason, which means offered and able
        // to run.
        std::optional<std::optional<std::string>> offer; // absent: not offered; a reason: unavailable
        bool runs;
    };
    const Case cases[] = {
        {"not offered", std::nullopt, false},
        {"offered but unavailable", std::optional<std::string>("Not now."), false},
        {"offered and available", std::optional<std::string>(), true},
    };
    for (const auto& [name, offer, available] : cases) {
        SCOPED_TRACE(name);
        // The three cases share one fixture, so offers and counts from the case before must go
        // first.
        offered.clear();
        runs.clear();
        if (offer) {
            offered["shortcuts.show"] = *offer;
            offered["account.add"] = *offer;
        }
        EXPECT_EQ(handlers.canShowShortcuts(), available);
        // Called in each case, even when not offered: the handlers are then expected to do nothing
        // rather than fail.
        handlers.showShortcuts();
        handlers.addAccount();
        EXPECT_EQ(runs["shortcuts.show"], available ? 1 : 0);
        EXPECT_EQ(runs["account.add"], available ? 1 : 0);
    }
}

TEST_F(MailSidebarHandlersTest, TheSettingsComeWithTheirMenuChordAndTheirAccountsSection) {
    // "settings.open" has "," first and "cmd+," second, so the plain comma is passed over.
    EXPECT_EQ(handlers.settingsShortcut(), chord("cmd+,")) << "the first chord a menu can show";
    // With "," as the only chord left there is none a menu can show, and the result is empty.
    shortcuts.setChords({chord(",")}, "settings.open");
    EXPECT_EQ(handlers.settingsShortcut(), std::nullopt) << "a chord that types text is no menu chord";

    handlers.manageAccounts();
    handlers.openSettings();
    // The section is chosen before the settings open, so they come up on it. The second "open
    // settings" is from openSettings, which leaves the section alone.
    EXPECT_EQ(journal, (std::vector<std::string>{"select accounts", "open settings", "open settings"}));
}

} // namespace
