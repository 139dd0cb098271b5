#pragma once

#include "TolmoCommon/Keyboard/KeyChord.h"

#include <string>
#include <vector>

namespace tolmo {

// Chords as the user reads them, in the desktop's style: "Ctrl+Shift+K". Command shows as Ctrl, option as
// Alt and control as Meta, in the order Meta, Ctrl, Alt, Shift, and the keys carry the names the
// toolkit's menus give them, so a list and a menu show a chord alike.
struct ShortcutText {
    // One text per modifier held, then the key's.
    static std::vector<std::string> keys(const KeyChord& chord);
    static std::string name(const KeyChord::Key& key);
    // The key texts joined by "+".
    static std::string text(const KeyChord& chord);
};

} // namespace tolmo
