#pragma once

#include "TolmoCommon/Keyboard/KeyChord.h"

#include <string>

namespace tolmo {

// A chord the desktop or the standard menus keep ("Close Window", "Select All"); no binding may take it.
struct SystemShortcut {
    std::string title;
    KeyChord chord;

    friend bool operator==(const SystemShortcut&, const SystemShortcut&) = default;
};

} // namespace tolmo
