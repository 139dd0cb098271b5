#pragma once

#include "TolmoCommon/Keyboard/ShortcutBinding.h"
#include "TolmoCommon/Keyboard/SystemShortcut.h"

#include <memory>
#include <vector>

namespace tolmo {

class WindowCommands;

// The shipped shortcuts the registry starts from, and the chords the desktop and the standard menus keep.
// Chords are written as the keyboard layer holds them: command is Ctrl, control is Meta, option is Alt.
struct DefaultShortcuts {
    // Declared by no window yet: their bindings wait until a module offers them.
    static const CommandID searchID;
    static const CommandID findInMessageID;

    // The 28 bindings in order: general, mail, navigation, view. Only "view.theme" uses `commands`, weakly,
    // to flip the theme shown when the key is pressed.
    static std::vector<ShortcutBinding> bindings(const std::weak_ptr<WindowCommands>& commands);
    static const std::vector<SystemShortcut>& systemShortcuts();
};

} // namespace tolmo
