/*
 * Looks up the binding that runs a command, performs it on a window's target and turns the outcome
 * into a log sentence. Control goes from deliverBinding to the action, then to log, which words
 * the result with line. ShortcutHints asks the same registry for tooltip text and keeps no copy,
 * so an answer reflects the registry at the time of the call.
 */
#include "TolmoShell/ShortcutDelivery.h"

#include "TolmoCommon/Keyboard/ShortcutText.h"
#include "TolmoShell/WindowCommands.h"

namespace tolmo {

std::string_view ShortcutDelivery::text(Source source) {
    switch (source) {
    case Source::keyboard:
        return "by key";
    case Source::menu:
        return "from the menu";
    case Source::toolbar:
        return "from the toolbar";
    case Source::sidebarToggle:
        return "by the sidebar toggle";
    }
    return "";
}

std::optional<ShortcutOutcome> ShortcutDelivery::deliverBinding(const CommandID& id,
                                                                const ShortcutRegistry& registry,
                                                                ShortcutTarget& target, Source source) {
    auto binding = registry.bindingRunning(id);
    if (!binding)
        return std::nullopt;
    // Performed before logging because the line reports the outcome. Outcomes that ran nothing are
    // logged too; just a command without a binding leaves no line.
    auto outcome = binding->action.perform(target);
    log(outcome, *binding, source);
    return outcome;
}

LogMessage ShortcutDelivery::line(const ShortcutOutcome& outcome, const ShortcutBinding& binding,
                                  Source source) {
    const auto id = logPublic(binding.id);
    // An outcome may carry no command; the empty text then stands in, so building the line never
    // reads an absent value.
    const auto command = logPublic(outcome.command() ? outcome.command()->rawValue : std::string());
    const auto from = logPublic(text(source));
    // The source appears when something ran or the bar opened. The four kinds that did neither
    // give the reason instead.
    switch (outcome.kind()) {
    case ShortcutOutcome::Kind::ran:
        return {id, " ran ", command, " ", from};
    case ShortcutOutcome::Kind::seeded:
        return {id, " opened the bar on ", command, " ", from};
    case ShortcutOutcome::Kind::typed:
        return {id, " opened the bar typing ", logPublic(outcome.text()), " ", from};
    case ShortcutOutcome::Kind::waits:
        return {id, " waits for ", command, ", which this window does not have yet"};
    case ShortcutOutcome::Kind::unavailable:
        return {id, " left alone: ", command, " cannot run now"};
    case ShortcutOutcome::Kind::noMemberFits:
        return {id, " left alone: no member of its pair fits"};
    case ShortcutOutcome::Kind::noBar:
        return {id, " left alone: this window has no command bar"};
    }
    return {id};
}

void ShortcutDelivery::log(const ShortcutOutcome& outcome, const ShortcutBinding& binding, Source source) {
    Log("ShortcutDelivery").info(line(outcome, binding, source));
}

std::optional<std::string> ShortcutHints::chord(const CommandID& id) const {
    auto binding = registry_.bindingRunning(id);
    // A binding may exist with no chords, and front() on an empty list is undefined, so this
    // counts as having no shortcut.
    if (!binding || binding->chords.empty())
        return std::nullopt;
    return ShortcutText::text(binding->chords.front());
}

std::optional<std::string> ShortcutHints::describe(const CommandID& id) const {
    // The window's title wins; the binding's title is looked up just when the window has none. A
    // command known to neither gets no tooltip, even if it has a chord.
    auto title = commands_.title(id);
    if (!title)
        if (auto binding = registry_.bindingRunning(id))
            title = binding->title;
    if (!title)
        return std::nullopt;
    if (auto keys = chord(id))
        return *title + " (" + *keys + ")";
    return title;
}

} // namespace tolmo
