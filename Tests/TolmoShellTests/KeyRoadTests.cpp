/*
 * Follows single key presses through KeyMonitor and checks the one thing each of them leads to. A
 * table row sets up the window, names the press, the focus and the target that owns the window,
 * and states the expected step, shortcut outcome and command. One parameterised test runs each row
 * against a new WindowFixture, with a small composer target as the other possible owner. A
 * separate test sends a series of presses through one monitor and compares the log lines, where
 * earlier presses and state changes affect later ones.
 */
#include "TolmoCommon/Keyboard/NamedKeys.h"
#include "TolmoFoundationTests/CapturedLog.h"
#include "TolmoShell/KeyMonitor.h"
#include "TolmoTestSupport/ProcessLogFile.h"
#include "WindowFixture.h"

#include <gtest/gtest.h>
#include <ostream>

namespace tolmo::testing {
namespace {

using Mods = KeyChord::Modifiers;
using Step = KeyMonitor::Step;
using Kind = ShortcutOutcome::Kind;

const Mods none{0};
// Presses are given as the character plus modifiers. Special keys such as Escape and the arrows
// have scalars of their own and take the same way.
KeyPress key(char32_t scalar, Mods modifiers = none) {
    return KeyPress::ofScalar(scalar, modifiers);
}
// A modifier pressed without any other key has no scalar, so it is built from the marker type
// instead.
KeyPress modifierAlone() {
    return {KeyPress::ModifierAlone{}, Mods::shift};
}

// The window the press reached.
enum class Focus { window, textField, list };
// Decides which target the monitor is given: the main window's commands, the composer below or a
// null pointer.
enum class Owner { main, composer, none };

// A composer's target: only its own two commands, no bar.
struct ComposerTarget : ShortcutTarget {
    ShortcutScope shortcutScopes() const override {
        return ShortcutScope::global | ShortcutScope::composeOpen;
    }
    bool hasCommandBar() const override { return false; }
    // The other checks all rest on this one: for a composer, a command that is declared can also
    // run and fits.
    bool declares(const CommandID& id) const override { return WindowCommands::isComposerCommand(id); }
    bool canRun(const CommandID& id) const override { return declares(id); }
    bool fits(const CommandID& id) const override { return declares(id); }
    bool run(const CommandID& id, const CommandArguments&) override {
        ran.push_back(id.rawValue);
        return declares(id);
    }
    // Both ways of opening the bar report failure, in line with hasCommandBar(). A key that would
    // seed or type into the bar therefore ends with the outcome noBar.
    bool openBarSeeding(const CommandID&, const std::vector<std::string>&) override { return false; }
    bool openBarTyping(std::string_view) override { return false; }
    std::vector<std::string> ran;
};

struct RoadCase {
    // The defaults describe a press that is left alone: main window focused, step passed, no
    // outcome and no command run. A row that gives only a name, a setup and a press therefore
    // expects nothing to happen.
    RoadCase(const char* name, std::function<void(WindowFixture&)> before, KeyPress press,
             Focus focus = Focus::window, Owner owner = Owner::main, Step step = Step::passed,
             std::optional<Kind> outcome = std::nullopt, const char* ran = nullptr,
             std::function<bool(WindowFixture&)> after = {})
        : name(name), before(std::move(before)), press(std::move(press)), focus(focus), owner(owner),
          step(step), outcome(outcome), ran(ran), after(std::move(after)) {}

    const char* name;
    std::function<void(WindowFixture&)> before; // the window's state
    KeyPress press;
    Focus focus;
    Owner owner;
    Step step;
    // Empty when the press never became a shortcut result, as with arrows, Escape and keys typed
    // into a field. This is different from unavailable, where a shortcut was found but its command
    // could not run.
    std::optional<Kind> outcome;
    // The one command of the stand-in tables that ran, if any, and what the window shows after.
    const char* ran;
    // Extra check of the window after the press. Left empty when the step and outcome say enough.
    std::function<bool(WindowFixture&)> after;
};

// Test listings name a case by its name, not by a dump of its bytes.
void PrintTo(const RoadCase& c, std::ostream* out) { *out << c.name; }

void barOpen(WindowFixture& w) {
    w.commands->openBar(std::nullopt);
}
void settings(WindowFixture& w) {
    w.commands->openSettings(std::nullopt);
}
// Shows the folder list as a floating panel, the state in which Escape has a sidebar to dismiss. A
// docked sidebar is not closed by Escape.
void floatingSidebar(WindowFixture& w) {
    w.shell.showSidebarList(
        ShellSidebarPlace{ShellSidebarContent::folders, ShellSidebarPlace::Placement::floating});
}
void tasks(WindowFixture& w) {
    w.choose(ViewKind::tasks);
}
void calendar(WindowFixture& w) {
    w.choose(ViewKind::calendar);
}
// For rows that start from the fixture's initial state, so that the setup can be called without
// testing for an empty function.
void nothing(WindowFixture&) {}

// Several rows differ in one condition only, to show which rule wins. Escape with the bar open and
// a text field focused closes the bar, and in settings it clears the text focus first and steps
// back only when the window itself has focus. Delete in the task list is found but unavailable,
// while in settings it has no outcome. Rows that expect ran without naming a command are carried
// out by the window or the composer, not by the counted tables.
const RoadCase roadCases[] = {
    {"capture takes every press", [](WindowFixture& w) { w.capture.start({}, [](const auto&) {}); },
     key(SpecialKeyScalar::escape), Focus::window, Owner::main, Step::captured},
    {"modifier alone goes on", nothing, modifierAlone()},
    {"window without owner", nothing, key('k', Mods::command), Focus::window, Owner::none},
    {"escape closes the bar before the field", barOpen, key(SpecialKeyScalar::escape), Focus::textField,
     Owner::main, Step::closedBar, std::nullopt, nullptr,
     [](WindowFixture& w) { return !w.commands->isBarOpen(); }},
    {"escape clears the text focus", settings, key(SpecialKeyScalar::escape), Focus::textField, Owner::main,
     Step::clearFocus, std::nullopt, nullptr, [](WindowFixture& w) { return w.shell.settingsShown(); }},
    {"escape dismisses the floating sidebar", floatingSidebar, key(SpecialKeyScalar::escape), Focus::window,
     Owner::main, Step::dismissedFloatingSidebar, std::nullopt, nullptr,
     [](WindowFixture& w) { return w.shell.floatingSidebarDismissed(); }},
    {"escape steps back out of settings", settings, key(SpecialKeyScalar::escape), Focus::window, Owner::main,
     Step::steppedBackInSettings, std::nullopt, nullptr,
     [](WindowFixture& w) { return !w.shell.settingsShown(); }},
    {"escape with nothing to close", nothing, key(SpecialKeyScalar::escape)},
    {"escape in a composer goes on", barOpen, key(SpecialKeyScalar::escape), Focus::window, Owner::composer},
    {"down arrow steps to the next message", nothing, key(SpecialKeyScalar::downArrow), Focus::window,
     Owner::main, Step::stepped, std::nullopt, "message.next"},
    {"up arrow steps back", nothing, key(SpecialKeyScalar::upArrow), Focus::window, Owner::main,
     Step::stepped, std::nullopt, "message.previous"},
    {"down arrow in a focused list", nothing, key(SpecialKeyScalar::downArrow), Focus::list},
    {"down arrow in a text field", nothing, key(SpecialKeyScalar::downArrow), Focus::textField},
    {"down arrow in settings", settings, key(SpecialKeyScalar::downArrow)},
    {"down arrow in the task list", tasks, key(SpecialKeyScalar::downArrow)},
    {"shift down arrow", nothing, key(SpecialKeyScalar::downArrow, Mods::shift)},
    {"left arrow", nothing, key(SpecialKeyScalar::leftArrow)},
    {"delete deletes the chosen message", nothing, key(SpecialKeyScalar::deleteForward), Focus::window,
     Owner::main, Step::delivered, Kind::ran, "message.delete"},
    {"delete in the task list leaves the hidden message", tasks, key(SpecialKeyScalar::deleteForward),
     Focus::window, Owner::main, Step::passed, Kind::unavailable},
    {"delete in the calendar leaves it too", calendar, key(SpecialKeyScalar::deleteBackward), Focus::window,
     Owner::main, Step::passed, Kind::unavailable},
    {"delete in settings is out of scope", settings, key(SpecialKeyScalar::deleteForward)},
    {"delete while typing types", nothing, key(SpecialKeyScalar::deleteBackward), Focus::textField},
    {"r while typing types", nothing, key('r'), Focus::textField},
    {"r toggles read", nothing, key('r'), Focus::window, Owner::main, Step::delivered, Kind::ran,
     "message.unread"},
    {"ctrl k opens the bar while typing", nothing, key('k', Mods::command), Focus::textField, Owner::main,
     Step::delivered, Kind::ran, nullptr, [](WindowFixture& w) { return w.commands->isBarOpen(); }},
    {"ctrl f waits for search", nothing, key('f', Mods::command), Focus::window, Owner::main, Step::passed,
     Kind::waits},
    {"n seeds a new message", nothing, key('n'), Focus::window, Owner::main, Step::delivered, Kind::seeded,
     nullptr, [](WindowFixture& w) { return w.commands->isBarOpen(); }},
    {"o types folder", nothing, key('o'), Focus::window, Owner::main, Step::delivered, Kind::typed},
    {"ctrl 3 shows tasks from settings", settings, key('3', Mods::command), Focus::window, Owner::main,
     Step::delivered, Kind::ran, nullptr,
     [](WindowFixture& w) { return !w.shell.settingsShown() && w.commands->view() == ViewKind::tasks; }},
    {"s hides the docked sidebar", nothing, key('s'), Focus::window, Owner::main, Step::delivered, Kind::ran,
     nullptr, [](WindowFixture& w) { return !w.shell.sidebarOpen(); }},
    {"c finds no side panel", nothing, key('c'), Focus::window, Owner::main, Step::passed, Kind::unavailable},
    {"ctrl return sends in a composer", nothing, key(SpecialKeyScalar::carriageReturn, Mods::command),
     Focus::textField, Owner::composer, Step::delivered, Kind::ran},
    {"n in a composer has no bar", nothing, key('n'), Focus::window, Owner::composer, Step::passed,
     Kind::noBar},
};

class KeyRoad : public ::testing::TestWithParam<RoadCase> {};

// Each case gets its own window, so nothing opened or run by one press can affect another.
TEST_P(KeyRoad, TakesEachPressToOneOutcome) {
    const auto& c = GetParam();
    WindowFixture window;
    ComposerTarget composer;
    // The setup runs before the monitor is made and before the press, so a capture started here is
    // already active when the key arrives.
    c.before(window);
    KeyMonitor monitor(window.registry, window.capture, window.commands);
    // The cast gives the branches of the conditional a common type, since the window's commands
    // and the composer are different classes.
    ShortcutTarget* owner = c.owner == Owner::main       ? static_cast<ShortcutTarget*>(window.commands.get())
                            : c.owner == Owner::composer ? &composer
                                                         : nullptr;
    // The two flags say whether a text field has focus and whether the window itself has it. For a
    // focused list both are false, which is how the monitor knows to leave the arrows to the list.
    const auto route =
        monitor.handle(c.press, {owner, c.focus == Focus::textField, c.focus == Focus::window});
    EXPECT_EQ(route.step, c.step);
    // A press is kept from the rest of the program exactly when some step was taken. Outcomes such
    // as unavailable, waits and noBar come with the step passed, so those keys travel on.
    EXPECT_EQ(route.swallowed(), c.step != Step::passed);
    EXPECT_EQ(route.outcome ? std::optional(route.outcome->kind()) : std::nullopt, c.outcome);
    int tableRuns = 0;
    for (const auto& [id, count] : window.ran)
        tableRuns += count;
    if (c.ran) {
        EXPECT_EQ(window.runs(c.ran), 1) << c.ran;
        EXPECT_EQ(tableRuns, 1);
    } else {
        // Rows with the outcome ran can reach this branch too: opening the bar or hiding the
        // sidebar happens in the window and is not counted in these tables.
        EXPECT_EQ(tableRuns, 0) << "no mail or composer command ran";
    }
    if (c.after)
        EXPECT_TRUE(c.after(window));
}

INSTANTIATE_TEST_SUITE_P(Presses, KeyRoad, ::testing::ValuesIn(roadCases), CaseName());

TEST(KeyRoadLog, NamesDeliveriesArrowsAndUnownedChords) {
    ProcessLogFile::install();
    WindowFixture window;
    CapturedLog captured;
    // The monitor's own lines go to the captured log, while those of the shortcut delivery go to
    // the process-wide log file. The two lists are therefore compared separately below.
    KeyMonitor monitor(window.registry, window.capture, window.commands, captured.log("KeyMonitor"));
    const KeyMonitor::Window main{window.commands.get(), false, true};
    // The process log is shared with whatever ran earlier in this process, so the number of lines
    // already there is noted and skipped later.
    const auto deliveriesBefore = ProcessLogFile::lines("ShortcutDelivery").size();

    monitor.handle(key('k', Mods::command), main);
    // Closes the bar opened by the press before it, so that the arrow that follows acts on the
    // messages. Closing the bar adds a line to neither log.
    monitor.handle(key(SpecialKeyScalar::escape), main);
    monitor.handle(key(SpecialKeyScalar::downArrow), main);
    // Without a selected message the arrow has nothing to step from, so the next press is logged
    // as left alone instead of run.
    window.selection = false;
    monitor.handle(key(SpecialKeyScalar::upArrow), main);
    // The window is described as having text focus here, which the log line for the unowned chord
    // repeats.
    monitor.handle(key('j', Mods::command), {window.commands.get(), true, false});
    monitor.handle(key('c', Mods::command), main); // the system's Copy
    monitor.handle(key('1', Mods::command), main); // a binding's own chord
    monitor.handle(key('j'), main);                // no message to step to
    // Like the Copy chord above, this one runs nothing, and it must not be reported as a chord
    // without an owner.
    monitor.handle(key(SpecialKeyScalar::tab, Mods::command), main);

    // Nine presses give only three lines. The chords that were delivered are logged elsewhere, and
    // those known to belong to the system are not mentioned.
    EXPECT_EQ(captured.lines(), (std::vector<std::string>{
                                    "[INF] KeyMonitor arrow ran message.next",
                                    "[INF] KeyMonitor arrow left alone: message.previous",
                                    "[INF] KeyMonitor no shortcut owns Ctrl+J (text focus: true)",
                                }));
    auto deliveries = ProcessLogFile::lines("ShortcutDelivery");
    // Drops the lines counted at the start, leaving those written by this test.
    deliveries.erase(deliveries.begin(), deliveries.begin() + std::ptrdiff_t(deliveriesBefore));
    // The key j leads to message.next, the same command the down arrow ran earlier, but it goes
    // through shortcut delivery and so is reported here. It cannot run because the selection was
    // cleared above.
    EXPECT_EQ(deliveries, (std::vector<std::string>{
                              "[INF] commandBar.open ran bar.open by key",
                              "[INF] navigate.mail ran inbox.open by key",
                              "[INF] navigate.next left alone: message.next cannot run now",
                          }));
}

} // namespace
} // namespace tolmo::testing
