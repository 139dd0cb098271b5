/*
 * Checks the object that joins the command tables of mail, composer and window and decides which
 * commands may run. It asks the current view, the settings, the selection and the command bar
 * before it passes a run on to a table, and it answers a refused run with false. The tests drive
 * it through WindowFixture, whose tables only count runs, so a count that stays put proves that
 * the refusal came before the table's closure. Some cases build on the steps before them, so the
 * order of lines within a test matters.
 */
#include "TolmoShell/WindowCommands.h"
#include "WindowFixture.h"

#include <gtest/gtest.h>

namespace tolmo::testing {
namespace {

// The view varies between cases to show that it has no influence: mail and calendar with a
// selection both give 7.
TEST(WindowCommands, ScopesFollowSettingsTheSelectionAndTheBarNotTheView) {
    WindowFixture w;
    struct Case {
        bool settings, selection, bar;
        ViewKind view;
        std::int64_t scopes;
    };
    const Case cases[] = {
        {false, false, false, ViewKind::mail, 3},    {false, true, false, ViewKind::mail, 7},
        {false, true, false, ViewKind::calendar, 7}, {true, true, false, ViewKind::mail, 1},
        {false, false, true, ViewKind::tasks, 19},   {false, true, true, ViewKind::mail, 23},
        {true, false, true, ViewKind::mail, 17},
    };
    for (const auto& c : cases) {
        w.choose(c.view);
        if (c.settings)
            w.shell.openSettings();
        w.selection = c.selection;
        w.commands->setBarOpen(c.bar);
        // The values are sums of flags: 3 without settings, 4 more for a selection and 16 more for
        // the open bar, so 3 + 4 + 16 = 23. Settings leave 1 and suppress the selection's 4, but
        // the bar still adds its 16, giving 17.
        EXPECT_EQ(w.commands->shortcutScopes().rawValue, c.scopes);
        // Closes the settings for the next case, because the loop opens them but does not
        // otherwise reset them.
        w.shell.closeSettings();
    }
}

TEST(WindowCommands, SelectionCommandsActOnlyInTheMailView) {
    WindowFixture w;
    const CommandID remove("message.delete");
    EXPECT_TRUE(w.commands->canRun(remove));
    for (auto view : {ViewKind::calendar, ViewKind::tasks}) {
        w.choose(view);
        // A command stays declared in every view; only the permission to run it depends on the
        // view.
        EXPECT_TRUE(w.commands->declares(remove));
        EXPECT_FALSE(w.commands->canRun(remove));
        EXPECT_FALSE(w.commands->fits(CommandID("message.unread")));
        EXPECT_EQ(w.commands->runnableBinding(remove)->unavailableReason(), WindowCommands::notInMailView);
        EXPECT_FALSE(w.commands->run(remove, {}));
        EXPECT_FALSE(w.commands->run(CommandID("message.next"), {}));
        // The fixture gives reply no condition of its own, so this refusal has to come from the
        // window's commands.
        EXPECT_FALSE(w.commands->run(CommandID("mail.reply"), {})) << "reply acts on the chosen message too";
    }
    w.choose(ViewKind::mail);
    w.commands->openSettings(std::nullopt);
    EXPECT_FALSE(w.commands->canRun(remove)) << "settings hide the mail view";
    // No sub-page is open, so one step back closes the settings and the mail view can act again.
    w.commands->stepBackInSettings();
    EXPECT_TRUE(w.commands->run(remove, {}));
    EXPECT_TRUE(w.commands->canRun(CommandID("mail.get"))) << "getting mail needs no message";
    w.choose(ViewKind::tasks);
    EXPECT_TRUE(w.commands->run(CommandID("mail.compose"), {}));
    // Just the one allowed run was counted; the refused runs in calendar and tasks never reached
    // the table.
    EXPECT_EQ(w.runs("message.delete"), 1);
}

TEST(WindowCommands, JoinTheTablesAndKeepKeysOnlyCommandsOutOfTheBar) {
    WindowFixture w;
    std::vector<std::string> listed;
    for (const auto& binding : w.commands->bindings())
        listed.push_back(binding.command.id.rawValue);
    // The order is that of the tables: mail first, then the composer, then the window's own
    // commands. Message.next and message.previous are missing because the fixture gives them keys
    // only, and bar.open is left out too, though all three are declared.
    EXPECT_EQ(listed,
              (std::vector<std::string>{"mail.get",      "message.delete", "message.read",  "message.unread",
                                        "folder.open",   "mail.compose",   "mail.reply",    "inbox.open",
                                        "calendar.open", "tasks.open",     "settings.open", "about.show",
                                        "data.open",     "log.open",       "panel.show",    "panel.hide",
                                        "theme.choose",  "shortcuts.show", "account.add",   "sidebar.show",
                                        "sidebar.hide"}));
    for (const char* id : {"bar.open", "message.next", "message.previous"})
        EXPECT_TRUE(w.commands->declares(CommandID(id))) << id;
    for (const char* id : {"folder.create", "mail.search", "message.find", "mail.save"})
        EXPECT_FALSE(w.commands->declares(CommandID(id))) << id;
    EXPECT_TRUE(w.commands->run(WindowCommands::openBarID, {}));
    EXPECT_TRUE(w.commands->isBarOpen());
    w.commands->bar().close();
    EXPECT_FALSE(w.commands->isBarOpen()) << "start() points the bar's close at the window";

    // The set also holds commands that this window does not list; for such a command there is no
    // title to give.
    const auto available = w.commands->availableCommands();
    EXPECT_TRUE(available.contains(CommandID("mail.send"))) << "a composer command";
    EXPECT_FALSE(available.title(CommandID("mail.send")));
    EXPECT_EQ(available.title(CommandID("tasks.open")), "Show tasks");

    // Seeding an undeclared command fails and has to leave the bar closed. With mail.compose it
    // works, and "to" is a parameter which that command has.
    EXPECT_FALSE(w.commands->openBarSeeding(CommandID("folder.create"), {}));
    EXPECT_FALSE(w.commands->isBarOpen());
    EXPECT_TRUE(w.commands->openBarSeeding(CommandID("mail.compose"), {"to"}));
    EXPECT_TRUE(w.commands->isBarOpen());
}

TEST(WindowCommands, ViewsSettingsAndTheirSteps) {
    WindowFixture w;
    int notified = 0;
    auto subscription = w.commands->changes().subscribe([&] { ++notified; });
    // Opening settings sends no change signal, and neither does closing them on the way to the
    // calendar: the count below is 1, for the new view alone.
    w.commands->openSettings("about");
    EXPECT_EQ(w.navigation->shown, std::vector<std::string>{"about"});
    EXPECT_TRUE(w.commands->run(CommandID("calendar.open"), {}));
    EXPECT_FALSE(w.shell.settingsShown());
    EXPECT_EQ(w.commands->view(), ViewKind::calendar);
    EXPECT_TRUE(w.commands->run(CommandID("calendar.open"), {}));
    EXPECT_EQ(notified, 1) << "the view changed once";
    // Unlike a repeated calendar.open, a repeated inbox.open still has work to do, so it must not
    // be skipped because the view is unchanged.
    EXPECT_TRUE(w.commands->run(CommandID("inbox.open"), {}));
    EXPECT_TRUE(w.commands->run(CommandID("inbox.open"), {}));
    EXPECT_EQ(w.runs("scoped inbox"), 2) << "the inbox opens even when mail already shows";

    w.commands->openSettings(std::nullopt);
    w.navigation->subPageOpen = true;
    // Steps go back one level at a time: the first closes the sub-page and leaves the settings
    // open, the second closes the settings.
    w.commands->stepBackInSettings();
    EXPECT_TRUE(w.shell.settingsShown()) << "the sub-page closed first";
    w.commands->stepBackInSettings();
    EXPECT_FALSE(w.shell.settingsShown());

    w.commands->run(CommandID("settings.open"), {});
    // The fixture's folder.open calls the showMail closure it was given, and that call is what
    // closes the settings and selects mail.
    w.commands->run(CommandID("folder.open"), {});
    EXPECT_FALSE(w.shell.settingsShown()) << "a mail command brings mail forward";
    EXPECT_EQ(w.commands->view(), ViewKind::mail);
}

TEST(WindowCommands, SidebarAndPanelCommandsFollowWhatIsOnScreen) {
    WindowFixture w;
    const CommandID show = WindowCommands::showSidebarID, hide = WindowCommands::hideSidebarID;
    // Of the show and hide pair one command fits at a time. The other keeps a binding that
    // explains why it cannot run.
    EXPECT_EQ(w.commands->runnableBinding(show)->unavailableReason(), "The sidebar is already shown");
    EXPECT_FALSE(w.commands->fits(show));
    EXPECT_TRUE(w.commands->fits(hide));
    EXPECT_TRUE(w.commands->run(hide, {}));
    EXPECT_EQ(w.commands->runnableBinding(hide)->unavailableReason(), "The sidebar is already hidden");
    EXPECT_TRUE(w.commands->run(show, {}));

    w.shell.setWindowWidth(1000); // too narrow to dock: it floats
    // A dismissed floating sidebar is off screen without the hide command having run, so the show
    // command has to go by what is visible.
    w.shell.dismissFloatingSidebar();
    EXPECT_FALSE(w.commands->sidebarOnScreen());
    EXPECT_TRUE(w.commands->run(show, {}));
    EXPECT_TRUE(w.commands->sidebarOnScreen()) << "showing brings the floating sidebar back";

    for (auto view : ViewKinds::allCases) {
        w.choose(view);
        for (const auto& id : {WindowCommands::showPanelID, WindowCommands::hidePanelID}) {
            EXPECT_EQ(w.commands->runnableBinding(id)->unavailableReason(), "This view has no side panel");
            EXPECT_FALSE(w.commands->run(id, {}));
        }
    }
}

TEST(WindowCommands, ThemeChoiceBySuggestionOrToast) {
    WindowFixture w;
    // Copied out of the window's result, because the helper below uses it again for each typed
    // text.
    auto binding = *w.commands->runnableBinding(WindowCommands::chooseThemeID);
    const auto& parameter = WindowCommands::themeParameter();
    const auto texts = [&](std::string_view typed) {
        std::vector<std::string> found;
        for (const auto& value : binding.values(parameter, typed))
            found.push_back(value.text);
        return found;
    };
    EXPECT_EQ(texts(""), (std::vector<std::string>{"Light", "Dark", "Automatic"}));
    EXPECT_EQ(texts("D"), (std::vector<std::string>{"Dark"}));
    EXPECT_TRUE(texts("x").empty());

    w.commands->run(WindowCommands::chooseThemeID, {});
    // The value is found by its reference, not by its text. This argument says Dark but has no
    // reference, so it is refused although a theme has that name.
    w.commands->run(WindowCommands::chooseThemeID,
                    CommandArguments({{parameter, {{"Dark", std::nullopt, {}}}}}));
    EXPECT_EQ(w.toasts, (std::vector<std::string>{"Name the theme: Light, Dark or Automatic.",
                                                  "No theme is called \"Dark\"."}));
    // These arguments carry a reference, so they work. Once dark is chosen the next opposite is
    // light, and the pair can flip back and forth.
    w.commands->run(WindowCommands::chooseThemeID, w.commands->oppositeThemeArguments());
    EXPECT_EQ(w.theme.choice(), ThemeChoice::dark) << "light shown: the opposite is dark";
    EXPECT_EQ(w.commands->oppositeThemeArguments().first(parameter)->reference, "light");

    // Only tells the user something; the command bar stays closed.
    w.commands->newFolder(std::nullopt);
    EXPECT_EQ(w.toasts.back(), WindowCommands::foldersArriveLater);
    EXPECT_FALSE(w.commands->isBarOpen());
}

TEST(WindowCommands, ClosuresOutlivingTheWindowDoNothing) {
    WindowFixture w;
    auto bindings = w.commands->allBindings();
    // The bindings were copied first, so their closures are still callable after the window's
    // commands are gone. Such a closure has to notice that and do nothing.
    w.commands.reset();
    for (auto& binding : bindings) {
        const auto& id = binding.command.id.rawValue;
        // These count their runs in the fixture, which is still alive, so calling them would fill
        // ran and spoil the check at the end.
        if (id.starts_with("message.") || id.starts_with("mail.") || id == "folder.open")
            continue; // the stand-in tables' own closures
        binding.run({});
        if (id.starts_with("sidebar.") || id.starts_with("panel.")) {
            EXPECT_FALSE(binding.fits()) << id;
        }
    }
    EXPECT_TRUE(w.ran.empty());
    EXPECT_TRUE(w.toasts.empty());
}

} // namespace
} // namespace tolmo::testing
