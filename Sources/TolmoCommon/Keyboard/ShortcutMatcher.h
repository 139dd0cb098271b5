#pragma once

#include "TolmoCommon/Keyboard/KeyPress.h"
#include "TolmoCommon/Keyboard/ShortcutBinding.h"
#include "TolmoCommon/Keyboard/ShortcutScope.h"

#include <vector>

namespace tolmo {

struct ShortcutMatcher {
    // The bindings, in their order and each once, whose scopes intersect `scopes` and one of whose chords
    // the press is. With the focus in a text field (`textFocused`) only chords with command or control
    // count, so plain keys type text. The key monitor performs them in this order until one acts.
    static std::vector<ShortcutBinding> bindings(const KeyPress& press,
                                                 const std::vector<ShortcutBinding>& bindings,
                                                 ShortcutScope scopes, bool textFocused);
};

} // namespace tolmo
