/*
 * Derives what a menu item shows and does from its shortcut binding and the window's present
 * state, keeping nothing between calls. Display goes through state and action through choose, and
 * both require the main window to be key. For a shared place, member settles which of the two
 * commands it stands for.
 */
#include "TolmoShell/ShellMenus.h"

#include "TolmoShell/ShortcutDelivery.h"
#include "TolmoShell/WindowCommands.h"

namespace tolmo {

ShellMenus::ItemState ShellMenus::state(const std::optional<ShortcutBinding>& binding,
                                        const WindowCommands& commands) {
    if (!binding)
        return {};
    // Evaluated left to right: the action is asked about availability only once the window is key
    // and the scopes meet.
    const bool enabled = commands.windowIsKey() && binding->scopes.intersects(commands.shortcutScopes()) &&
                         binding->action.availability(commands).acted();
    return {binding->menuChord(), enabled};
}

void ShellMenus::choose(const std::optional<ShortcutBinding>& binding, WindowCommands& commands) {
    if (!binding || !commands.windowIsKey())
        return;
    const auto outcome = binding->action.perform(commands);
    ShortcutDelivery::log(outcome, *binding, ShortcutDelivery::Source::menu);
}

const PairMenuItem& PairMenuItem::read() {
    static const PairMenuItem pair{{CommandID("message.read"), "Mark as Read"},
                                   {CommandID("message.unread"), "Mark as Unread"}};
    return pair;
}

const PairMenuItem& PairMenuItem::flag() {
    static const PairMenuItem pair{{CommandID("message.flag"), "Flag"},
                                   {CommandID("message.unflag"), "Unflag"}};
    return pair;
}

const PairMenuItem& PairMenuItem::sidebar() {
    static const PairMenuItem pair{{WindowCommands::showSidebarID, "Show Sidebar"},
                                   {WindowCommands::hideSidebarID, "Hide Sidebar"}};
    return pair;
}

const PairMenuItem::Member& PairMenuItem::member(WindowCommands* commands) const {
    // A null pointer, no binding for the second command, or one that doesn't fit all end at first.
    // So "Unflag" appears only while message.unflag fits.
    if (commands)
        if (auto binding = commands->runnableBinding(second.id); binding && binding->fits())
            return second;
    return first;
}

} // namespace tolmo
