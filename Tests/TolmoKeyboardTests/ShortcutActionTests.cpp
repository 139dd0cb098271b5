/*
 * Tests which scopes a window has and what each kind of shortcut action does to a window. An
 * action has two entry points: availability judges what would happen and perform does it, both
 * answering with an outcome. The fake target supplies the answers from sets of command names and
 * records whatever is run, seeded or typed, so a test can check the outcome against what really
 * happened. Its fields are changed between calls to walk one action through its states.
 */
#include "FakeShortcutTarget.h"
#include "KeyboardTesting.h"
#include "TolmoCommon/Keyboard/ShortcutAction.h"
#include "TolmoCommon/Keyboard/ShortcutScope.h"

#include <gtest/gtest.h>

using namespace tolmo;
using namespace tolmo::testing;
using Window = ShortcutScopeRule::WindowKind;

namespace {

// The fake target compares raw values, so the names in its sets must spell these ids exactly.
const CommandID markRead("message.read");
const CommandID markUnread("message.unread");
const CommandID get("mail.get");

} // namespace

TEST(ShortcutScopeRuleTest, AWindowsScopesFollowFromWhatItShows) {
    // Each number is a sum of bits. A main window starts from 1, gains 2 when settings are not
    // shown, a further 4 if there is also a selection, and 16 when the bar is open: 1 + 2 + 4 + 16
    // = 23. With settings shown the selection adds nothing.
    const struct {
        Window window;
        bool settingsShown, barOpen, hasSelection;
        std::int64_t scopes;
    } table[] = {
        {Window::main, true, false, false, 1},  {Window::main, true, false, true, 1},
        {Window::main, true, true, false, 17},  {Window::main, true, true, true, 17},
        {Window::main, false, false, false, 3}, {Window::main, false, false, true, 7},
        {Window::main, false, true, false, 19}, {Window::main, false, true, true, 23},
    };
    for (const auto& row : table)
        EXPECT_EQ(
            ShortcutScopeRule::scopes(row.window, row.settingsShown, row.barOpen, row.hasSelection).rawValue,
            row.scopes)
            << row.settingsShown << row.barOpen << row.hasSelection;
    // A composer has 1 + 8 = 9, or 25 with the bar open, whatever the other two flags say.
    for (bool settingsShown : {false, true}) {
        for (bool hasSelection : {false, true}) {
            EXPECT_EQ(
                ShortcutScopeRule::scopes(Window::composer, settingsShown, false, hasSelection).rawValue, 9);
            EXPECT_EQ(ShortcutScopeRule::scopes(Window::composer, settingsShown, true, hasSelection).rawValue,
                      25);
        }
    }
}

TEST(ShortcutActionTest, RunIsJudgedByWhetherTheWindowDeclaresAndCanRunTheCommand) {
    FakeShortcutTarget target;
    ShortcutAction action = ShortcutAction::Run{get};
    // Declaring is asked before running: an undeclared command waits, while a declared one that
    // can't run is unavailable.
    EXPECT_EQ(action.availability(target), ShortcutOutcome::waits(get));
    target.declared = {"mail.get"};
    EXPECT_EQ(action.availability(target), ShortcutOutcome::unavailable(get));
    target.runnable = {"mail.get"};
    EXPECT_EQ(action.availability(target), ShortcutOutcome::ran(get));
    EXPECT_TRUE(target.actedOnNothing()); // judging never acts

    EXPECT_EQ(action.perform(target), ShortcutOutcome::ran(get));
    EXPECT_EQ(target.ran, std::vector<std::string>{"mail.get"});
    // The target still says the command can run, so the judgement passes and only the refused run
    // turns the outcome into unavailable.
    target.refusesRun = true; // became unavailable between the judgement and the run
    EXPECT_EQ(action.perform(target), ShortcutOutcome::unavailable(get));
}

TEST(ShortcutActionTest, RunWithComputesItsArgumentsOnlyWhenItRuns) {
    FakeShortcutTarget target;
    int computed = 0;
    ShortcutAction action = ShortcutAction::RunWith{get, [&] { return ++computed, CommandArguments(); }};
    EXPECT_EQ(action.perform(target), ShortcutOutcome::waits(get));
    target.declared = target.runnable = {"mail.get"};
    EXPECT_EQ(action.availability(target), ShortcutOutcome::ran(get));
    // Neither the perform that ended in waiting nor the judgement may compute the arguments; they
    // are made once, for the actual run.
    EXPECT_EQ(computed, 0);
    EXPECT_EQ(action.perform(target), ShortcutOutcome::ran(get));
    EXPECT_EQ(computed, 1);
}

TEST(ShortcutActionTest, AToggleRunsTheFirstDeclaredCommandThatFits) {
    // The first member both declared and fitting is chosen, and only then is it asked whether it
    // can run. There is no falling back: when the first fits but can't run, the outcome is
    // unavailable for it, although the second both fits and can run. With nothing declared, the
    // wait names the first id.
    const struct {
        const char* name;
        std::vector<CommandID> ids;
        std::set<std::string> declared, fitting, runnable;
        ShortcutOutcome outcome;
    } cases[] = {
        {"an empty list",
         {},
         {"message.read"},
         {"message.read"},
         {"message.read"},
         ShortcutOutcome::noMemberFits()},
        {"none declared", {markRead, markUnread}, {}, {}, {}, ShortcutOutcome::waits(markRead)},
        {"the second fits",
         {markRead, markUnread},
         {"message.read", "message.unread"},
         {"message.unread"},
         {"message.unread"},
         ShortcutOutcome::ran(markUnread)},
        {"the fitting one can't run",
         {markRead, markUnread},
         {"message.read", "message.unread"},
         {"message.read", "message.unread"},
         {"message.unread"},
         ShortcutOutcome::unavailable(markRead)},
        {"a fitting one undeclared",
         {markRead, markUnread},
         {"message.unread"},
         {"message.read"},
         {"message.read"},
         ShortcutOutcome::noMemberFits()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeShortcutTarget target;
        target.declared = c.declared;
        target.fitting = c.fitting;
        target.runnable = c.runnable;
        ShortcutAction action = ShortcutAction::RunFitting{c.ids};
        EXPECT_EQ(action.availability(target), c.outcome);
        EXPECT_EQ(action.perform(target), c.outcome);
        // Both calls were made, so a single recorded run also proves that judging did not run
        // anything.
        EXPECT_EQ(target.ran.size(), c.outcome.kind() == ShortcutOutcome::Kind::ran ? 1u : 0u);
    }
    FakeShortcutTarget untouched;
    EXPECT_EQ(ShortcutAction(ShortcutAction::RunFitting{}).perform(untouched),
              ShortcutOutcome::noMemberFits());
    // An empty list is settled without asking the target a single question.
    EXPECT_EQ(untouched.questions, 0);
}

TEST(ShortcutActionTest, SeedingNeedsACommandBar) {
    FakeShortcutTarget composer;
    composer.bar = false;
    composer.declared = {"mail.get"};
    ShortcutAction seed = ShortcutAction::Seed{get, {"in"}};
    ShortcutAction word = ShortcutAction::SeedWord{"move "};
    // The command is declared here, so the missing bar alone decides the outcome.
    EXPECT_EQ(seed.perform(composer), ShortcutOutcome::noBar());
    EXPECT_EQ(word.perform(composer), ShortcutOutcome::noBar());

    FakeShortcutTarget main;
    // Seeding a command needs it declared, while typing a word names no command and needs only the
    // bar.
    EXPECT_EQ(seed.perform(main), ShortcutOutcome::waits(get));
    EXPECT_EQ(word.availability(main), ShortcutOutcome::typed("move "));
    EXPECT_TRUE(main.actedOnNothing());
    main.declared = {"mail.get"};
    main.refusesSeed = true; // the bar has no binding for the command: it stays closed
    EXPECT_EQ(seed.perform(main), ShortcutOutcome::waits(get));
    main.refusesSeed = false;
    EXPECT_EQ(seed.perform(main), ShortcutOutcome::seeded(get));
    EXPECT_EQ(word.perform(main), ShortcutOutcome::typed("move "));
    // Three attempts were made on this target, and only the last one left a record.
    EXPECT_EQ(main.seeded, std::vector<std::string>{"mail.get"});
    EXPECT_EQ(main.typed, std::vector<std::string>{"move "});
}
