/*
 * Checks that toolbar buttons, menu items and keyboard shortcuts agree on what a command is
 * called, whether it can run and what runs it. The toolbar and the menus hold no state of their
 * own here: each call asks the window's commands again, so the tests change the fixture and then
 * read the items anew. Presses and menu choices go through the bindings of the registry where one
 * applies, and the fixture counts the commands that ran. The last test pins the shipped shortcut
 * table, on which the key texts in the other tests depend.
 */
#include "TolmoCommon/Keyboard/ShortcutText.h"
#include "TolmoShell/ShellMenus.h"
#include "TolmoShell/ShellToolbar.h"
#include "TolmoShell/ShortcutDelivery.h"
#include "TolmoTestSupport/ProcessLogFile.h"
#include "WindowFixture.h"

#include <gtest/gtest.h>

namespace tolmo::testing {
namespace {

using Kind = ShellToolbarItem::Kind;

// Reduces the items to their kinds, so that one comparison covers both which buttons are present
// and their order.
std::vector<Kind> kinds(const std::vector<ShellToolbarItem>& items) {
    std::vector<Kind> found;
    for (const auto& item : items)
        found.push_back(item.kind);
    return found;
}

TEST(ShellToolbar, ShowsTheSidebarToggleWhereThereIsASidebarAndTheSwitchWhereItFits) {
    WindowFixture w;
    const TitleBarFit wide{true, 460}, narrow{false, 220};
    const std::vector<Kind> trailing{Kind::newMessage, Kind::getMail, Kind::panel, Kind::theme, Kind::help};
    // Takes the leading kinds by value because it appends the trailing ones to them. The trailing
    // buttons are the same in every case below, so the cases differ only at the front.
    auto with = [&](std::vector<Kind> leading) {
        leading.insert(leading.end(), trailing.begin(), trailing.end());
        return leading;
    };
    EXPECT_EQ(kinds(ShellToolbar::items(*w.commands, wide, false)),
              with({Kind::sidebarToggle, Kind::search, Kind::viewSwitch}));
    // The last argument being true is what adds the trouble button, after the search; the narrow
    // fit is what removes the view switch.
    EXPECT_EQ(kinds(ShellToolbar::items(*w.commands, narrow, true)),
              with({Kind::sidebarToggle, Kind::search, Kind::trouble}));
    w.choose(ViewKind::tasks);
    EXPECT_EQ(kinds(ShellToolbar::items(*w.commands, narrow, false)), with({Kind::search}));
    // The tasks view has no sidebar toggle, but settings opened over it bring the toggle back.
    w.commands->openSettings(std::nullopt);
    EXPECT_EQ(kinds(ShellToolbar::items(*w.commands, narrow, false)),
              with({Kind::sidebarToggle, Kind::search}));
}

TEST(ShellToolbar, ItemsFollowTheCommandsOfTheMoment) {
    WindowFixture w;
    ShortcutHints hints(w.registry, *w.commands);
    auto toggle = ShellToolbar::item(Kind::sidebarToggle, *w.commands);
    EXPECT_EQ(toggle.title, "Hide Sidebar");
    EXPECT_EQ(toggle.commandID, WindowCommands::hideSidebarID);
    EXPECT_FALSE(ShellToolbar::raised(Kind::sidebarToggle, *w.commands));
    // The item read above is a snapshot, so it has to be fetched again to see the new state.
    w.shell.hideSidebar();
    toggle = ShellToolbar::item(Kind::sidebarToggle, *w.commands);
    EXPECT_EQ(toggle.title, "Show Sidebar");
    EXPECT_TRUE(toggle.isEnabled);
    EXPECT_TRUE(ShellToolbar::raised(Kind::sidebarToggle, *w.commands));

    const auto panel = ShellToolbar::item(Kind::panel, *w.commands);
    EXPECT_EQ(panel.title, "Hide Side Panel") << "every surface wants its (absent) panel";
    EXPECT_FALSE(panel.isEnabled);
    EXPECT_EQ(ShellToolbar::tooltip(Kind::panel, *w.commands, hints), "Hide the side panel (C)")
        << "the command's own title, with the key of the pair";

    // The window reads both fields through closures of the fixture, so a plain assignment is
    // enough and nothing has to be notified.
    w.syncing = true;
    w.selection = false;
    EXPECT_TRUE(ShellToolbar::item(Kind::getMail, *w.commands).isTurning);
    w.choose(ViewKind::tasks);
    EXPECT_TRUE(ShellToolbar::item(Kind::getMail, *w.commands).isEnabled)
        << "getting mail works in every view";
    EXPECT_EQ(ShellToolbar::tooltip(Kind::getMail, *w.commands, hints), "Get new mail (F5)");
    EXPECT_EQ(ShellToolbar::tooltip(Kind::search, *w.commands, hints), "Search or type a command (Ctrl+K)");
    EXPECT_EQ(ShellToolbar::tooltip(Kind::viewSwitch, *w.commands, hints), "Mail, Calendar or Tasks");
    EXPECT_FALSE(hints.describe(CommandID("nothing.here")));
}

TEST(ShellToolbar, PressesGoThroughTheBindingWhenThereIsOne) {
    ProcessLogFile::install();
    WindowFixture w;
    const auto before = ProcessLogFile::lines("ShortcutDelivery").size();
    // These three have no command to press: the result is empty, which differs from an outcome
    // that says a command was unavailable.
    for (auto kind : {Kind::search, Kind::trouble, Kind::viewSwitch})
        EXPECT_FALSE(ShellToolbar::press(kind, *w.commands, w.registry));
    EXPECT_EQ(ShellToolbar::press(Kind::getMail, *w.commands, w.registry),
              ShortcutOutcome::ran(CommandID("mail.get")));
    EXPECT_EQ(ShellToolbar::press(Kind::newMessage, *w.commands, w.registry),
              ShortcutOutcome::ran(CommandID("mail.compose")))
        << "its key seeds the bar, so no binding runs it: the command runs itself, unlogged";
    EXPECT_EQ(w.runs("mail.compose"), 1);
    EXPECT_EQ(ShellToolbar::press(Kind::panel, *w.commands, w.registry),
              ShortcutOutcome::unavailable(WindowCommands::hidePanelID));
    // The log belongs to the whole process, so the lines counted before the presses are cut off
    // the front. Six presses leave two lines, because the three empty ones and the new message log
    // nothing here.
    auto lines = ProcessLogFile::lines("ShortcutDelivery");
    lines.erase(lines.begin(), lines.begin() + std::ptrdiff_t(before));
    EXPECT_EQ(lines, (std::vector<std::string>{"[INF] mail.sync ran mail.get from the toolbar",
                                               "[INF] view.panel left alone: panel.hide cannot run now"}));
}

TEST(ShellMenus, ItemsAreEnabledOnlyWhereTheBindingWouldAct) {
    WindowFixture w;
    // Menus start from a command ID and look up the binding that runs it, while the state depends
    // on the window's commands at that moment.
    const auto running = [&](const char* id) { return w.registry.bindingRunning(CommandID(id)); };
    const auto state = [&](const char* id) { return ShellMenus::state(running(id), *w.commands); };

    EXPECT_FALSE(state("message.delete").enabled) << "the main window is not key";
    // Without a window the pair falls back to its first member. Comparing addresses shows that it
    // returns its own member and not a copy.
    EXPECT_EQ(&PairMenuItem::read().member(nullptr), &PairMenuItem::read().first);
    w.commands->setWindowIsKey(true);
    EXPECT_TRUE(state("message.delete").enabled);
    // The item stays enabled although it shows no key, so the two have to be checked separately.
    EXPECT_FALSE(state("message.delete").keyEquivalent) << "Delete and Backspace would type";
    EXPECT_EQ(ShortcutText::text(*state("bar.open").keyEquivalent), "Ctrl+K");
    EXPECT_EQ(ShortcutText::text(*state("message.archive").keyEquivalent), "Meta+Ctrl+A");
    // A pair shows the member whose command fits now. In the fixture the two marking commands have
    // opposite conditions, so one of them fits at a time.
    EXPECT_EQ(PairMenuItem::read().member(w.commands.get()).title, "Mark as Unread");
    EXPECT_EQ(PairMenuItem::sidebar().member(w.commands.get()).title, "Hide Sidebar");
    EXPECT_FALSE(ShellMenus::state(std::nullopt, *w.commands).enabled);

    w.commands->openSettings(std::nullopt);
    EXPECT_FALSE(state("message.delete").enabled) << "settings leave only the global scope";
    EXPECT_TRUE(state("inbox.open").enabled);
    w.choose(ViewKind::tasks);
    EXPECT_FALSE(state("message.delete").enabled) << "no message is in view";

    ShellMenus::choose(running("tasks.open"), *w.commands);
    w.choose(ViewKind::mail);
    ShellMenus::choose(running("message.delete"), *w.commands);
    EXPECT_EQ(w.runs("message.delete"), 1);
    // Choosing checks the window again and does not rely on an enabled state read earlier: the
    // same call that ran the command just before now leaves the count at 1.
    w.commands->setWindowIsKey(false);
    ShellMenus::choose(running("message.delete"), *w.commands);
    EXPECT_EQ(w.runs("message.delete"), 1) << "nothing happens while another window is key";
}

TEST(DefaultShortcuts, ShipTwentyEightBindingsInFourGroupsAndTenSystemChords) {
    WindowFixture w;
    const auto& shipped = w.registry.defaults();
    ASSERT_EQ(shipped.size(), 28u);
    std::map<ShortcutBinding::Group, int> groups;
    // A set drops duplicates, so its size equals the number of bindings only if no two share an
    // ID.
    std::set<std::string> ids;
    for (const auto& binding : shipped) {
        ++groups[binding.group];
        ids.insert(binding.id);
        // Compares every chord of a binding, not just the first, with each system chord, because
        // any one of them could take a key the system needs.
        for (const auto& chord : binding.chords)
            for (const auto& system : DefaultShortcuts::systemShortcuts())
                EXPECT_FALSE(chord.collides(system.chord)) << binding.id << " takes " << system.title;
    }
    EXPECT_EQ(ids.size(), 28u);
    // The groups have to add up to the whole table: 4 + 15 + 6 + 3 = 28. A new binding changes the
    // total, the number of IDs and one of these counts.
    EXPECT_EQ(groups, (std::map<ShortcutBinding::Group, int>{{ShortcutBinding::Group::general, 4},
                                                             {ShortcutBinding::Group::mail, 15},
                                                             {ShortcutBinding::Group::navigation, 6},
                                                             {ShortcutBinding::Group::view, 3}}));
    ASSERT_EQ(DefaultShortcuts::systemShortcuts().size(), 10u);
    EXPECT_EQ(ShortcutText::text(DefaultShortcuts::systemShortcuts().front().chord), "Ctrl+Q");
    EXPECT_EQ(ShortcutText::text(w.registry.binding("mail.send")->chords.front()), "Ctrl+Return");
    EXPECT_EQ(ShortcutText::text(w.registry.binding("navigate.tasks")->chords.front()), "Ctrl+3");
    // Offers one binding a chord that another already holds; the conflict names the present owner
    // by its title. The IDs here belong to bindings and can differ from command IDs, as mail.sync,
    // which runs mail.get, shows.
    const auto taken =
        w.registry.conflict("commandBar.open", w.registry.binding("view.sidebar")->chords.back());
    ASSERT_TRUE(taken && taken->binding());
    EXPECT_EQ(taken->owner(), "Show or hide the sidebar");
    // Relies on the order of the system list: index 5 has to stay Redo, just as the front has to
    // stay Ctrl+Q. A system chord reports its title as the owner.
    const auto redo = w.registry.conflict("commandBar.open", DefaultShortcuts::systemShortcuts()[5].chord);
    ASSERT_TRUE(redo);
    EXPECT_EQ(redo->owner(), "Redo");
}

} // namespace
} // namespace tolmo::testing
