/*
 * Sends a key press down a chain of stages, where the first stage that takes it ends the chain and
 * a default Route lets it go on to the window. The stages act by themselves on the shell, the
 * command bar or a command; only clearing the focus is left to the caller. Matched bindings are
 * tried in turn until one acts, and some unmatched presses are logged.
 */
#include "TolmoShell/KeyMonitor.h"

#include "TolmoCommon/Keyboard/NamedKeys.h"
#include "TolmoCommon/Keyboard/ShortcutMatcher.h"
#include "TolmoCommon/Keyboard/ShortcutText.h"
#include "TolmoShell/ShortcutDelivery.h"
#include "TolmoShell/WindowCommands.h"

namespace tolmo {

namespace {

const KeyChord::Modifiers noModifiers{0};

// +1 for the down arrow, -1 for the up arrow, pressed alone; nothing for any other press.
std::optional<int> listStep(const KeyPress& press) {
    if (press == KeyPress::ofScalar(SpecialKeyScalar::downArrow, noModifiers))
        return 1;
    if (press == KeyPress::ofScalar(SpecialKeyScalar::upArrow, noModifiers))
        return -1;
    return std::nullopt;
}

} // namespace

KeyMonitor::KeyMonitor(ShortcutRegistry& registry, ShortcutCapture& capture,
                       std::shared_ptr<WindowCommands> main, Log log)
    : registry_(registry), capture_(capture), main_(std::move(main)), log_(std::move(log)) {}

KeyMonitor::Route KeyMonitor::handle(const KeyPress& press, const Window& window) {
    // Comes before every other test, so that the shortcut editor is also offered Escape, the
    // arrows and lone modifiers.
    if (capture_.offer(press))
        return {Step::captured, std::nullopt};
    const auto reading = press.reading();
    if (reading.kind == KeyPress::Reading::Kind::modifierAlone || !window.owner)
        return {};
    // Both branches return whatever they find: in the main window, Escape and a bare arrow never
    // reach the bindings, even when nothing used them.
    if (main_ && window.owner == main_.get()) {
        if (reading.kind == KeyPress::Reading::Kind::escape)
            return escape(window);
        if (auto direction = listStep(press))
            return step(*direction, window);
    }
    const auto matched = ShortcutMatcher::bindings(press, registry_.bindings(),
                                                   window.owner->shortcutScopes(), window.textFocused);
    if (matched.empty()) {
        logUnmatched(press, window.textFocused);
        return {};
    }
    Route route;
    // A binding that does not act leaves the step at passed, and the next one is tried. If none
    // acts, the route carries the last outcome but the press still goes on.
    for (const auto& binding : matched) {
        route.outcome = binding.action.perform(*window.owner);
        ShortcutDelivery::log(*route.outcome, binding, ShortcutDelivery::Source::keyboard);
        if (route.outcome->acted()) {
            route.step = Step::delivered;
            break;
        }
    }
    return route;
}

// One press undoes one layer, in this order. With a field focused over open settings, the first
// Escape asks for the focus to be cleared, and only a later one steps back in settings.
KeyMonitor::Route KeyMonitor::escape(const Window& window) {
    auto& shell = main_->shell();
    if (main_->isBarOpen()) {
        main_->bar().close();
        return {Step::closedBar, std::nullopt};
    }
    if (window.textFocused)
        return {Step::clearFocus, std::nullopt};
    const auto& shown = shell.shownSidebar();
    if (shown && shown->placement == ShellSidebarPlace::Placement::floating &&
        !shell.floatingSidebarDismissed()) {
        shell.dismissFloatingSidebar();
        return {Step::dismissedFloatingSidebar, std::nullopt};
    }
    if (shell.settingsShown()) {
        main_->stepBackInSettings();
        return {Step::steppedBackInSettings, std::nullopt};
    }
    return {};
}

KeyMonitor::Route KeyMonitor::step(int direction, const Window& window) {
    if (window.textFocused || !window.focusOnWindow ||
        !main_->shortcutScopes().contains(ShortcutScope::mailList))
        return {};
    // The direction is 1 or -1, as listStep gives it.
    const CommandID id(direction < 1 ? "message.previous" : "message.next");
    auto binding = main_->runnableBinding(id);
    // A command that is missing or gives a reason against running is left alone, and the arrow
    // then goes on to the window.
    const bool ran = binding && !binding->unavailableReason();
    if (ran)
        binding->run(CommandArguments());
    log_.info({"arrow ", logPublic(std::string(ran ? "ran" : "left alone:")), " ", logPublic(id.rawValue)});
    return ran ? Route{Step::stepped, std::nullopt} : Route{};
}

void KeyMonitor::logUnmatched(const KeyPress& press, bool textFocused) const {
    const auto reading = press.reading();
    const auto held = press.modifiers;
    // Only presses with Ctrl or Meta are logged, which keeps ordinary typing out of the log.
    if (reading.kind != KeyPress::Reading::Kind::key ||
        !(held.contains(KeyChord::Modifiers::command) || held.contains(KeyChord::Modifiers::control)))
        return;
    const KeyChord chord{*reading.key, held};
    // Looks at all bindings regardless of scope: a chord whose binding does not apply here is
    // still owned.
    for (const auto& binding : registry_.bindings())
        for (const auto& owned : binding.chords)
            if (owned == chord)
                return;
    for (const auto& system : registry_.systemShortcuts())
        if (system.chord == chord)
            return;
    log_.info({"no shortcut owns ", logPublic(ShortcutText::text(chord)),
               " (text focus: ", logPublic(std::string(textFocused ? "true" : "false")), ")"});
}

} // namespace tolmo
