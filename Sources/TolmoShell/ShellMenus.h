#pragma once

#include "TolmoCommon/Keyboard/ShortcutBinding.h"
#include "TolmoCommon/Keyboard/ShortcutRegistry.h"

#include <optional>
#include <string>

namespace tolmo {

class WindowCommands;

// The menu-bar items that stand for a shortcut binding: the chord they show, when they are enabled, and
// what choosing one does, exactly as a key press would, logged "from the menu".
struct ShellMenus {
    struct ItemState {
        // The binding's first chord with Ctrl or Meta; the others would type text, so menus never show them.
        std::optional<KeyChord> keyEquivalent;
        bool enabled = false;
        friend bool operator==(const ItemState&, const ItemState&) = default;
    };

    // Enabled only while the main window is key, the binding's scopes meet the window's, and its action
    // would act there.
    static ItemState state(const std::optional<ShortcutBinding>& binding, const WindowCommands& commands);
    // Performs and logs the binding while the main window is key; otherwise nothing.
    static void choose(const std::optional<ShortcutBinding>& binding, WindowCommands& commands);
};

// One menu place shared by two commands that undo each other.
struct PairMenuItem {
    struct Member {
        CommandID id;
        std::string title;
        friend bool operator==(const Member&, const Member&) = default;
    };
    Member first;
    Member second;

    static const PairMenuItem& read();
    static const PairMenuItem& flag();
    static const PairMenuItem& sidebar();

    // The second while the main window is key (commands given) and its command fits; else the first.
    const Member& member(WindowCommands* commands) const;
};

} // namespace tolmo
