/*
 * Builds a window's set of scopes by starting from global and adding one flag for each thing that
 * holds.
 */
#include "TolmoCommon/Keyboard/ShortcutScope.h"

namespace tolmo {

ShortcutScope ShortcutScopeRule::scopes(WindowKind window, bool settingsShown, bool barOpen,
                                        bool hasSelection) {
    ShortcutScope scopes = ShortcutScope::global;
    if (window == WindowKind::composer) {
        scopes = scopes | ShortcutScope::composeOpen;
    } else if (!settingsShown) {
        scopes = scopes | ShortcutScope::mailList;
        if (hasSelection)
            scopes = scopes | ShortcutScope::messageOpen;
    }
    // A main window with a message chosen, settings hidden and the bar open gets 1 + 2 + 4 + 16 =
    // 23.
    if (barOpen)
        scopes = scopes | ShortcutScope::commandBarOpen;
    return scopes;
}

} // namespace tolmo
