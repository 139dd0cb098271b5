#pragma once

#include "TolmoCommon/Keyboard/OptionSet.h"

namespace tolmo {

// The situations a window is in. A shortcut applies in a window when its scopes intersect the window's.
struct ShortcutScope : OptionSet<ShortcutScope> {
    using OptionSet::OptionSet;

    static const ShortcutScope global;         // every window
    static const ShortcutScope mailList;       // the main window, settings not shown
    static const ShortcutScope messageOpen;    // the main window, settings not shown, a message chosen
    static const ShortcutScope composeOpen;    // a composer window
    static const ShortcutScope commandBarOpen; // the window's command bar is open
};

inline constexpr ShortcutScope ShortcutScope::global{1};
inline constexpr ShortcutScope ShortcutScope::mailList{2};
inline constexpr ShortcutScope ShortcutScope::messageOpen{4};
inline constexpr ShortcutScope ShortcutScope::composeOpen{8};
inline constexpr ShortcutScope ShortcutScope::commandBarOpen{16};

// The scopes of a window from what it shows.
struct ShortcutScopeRule {
    enum class WindowKind { main, composer };

    // A composer shows no settings and chooses no message, so only `barOpen` changes its scopes.
    static ShortcutScope scopes(WindowKind window, bool settingsShown, bool barOpen, bool hasSelection);
};

} // namespace tolmo
