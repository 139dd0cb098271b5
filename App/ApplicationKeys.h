#pragma once

// What the one key filter does with a press: the key road first (the shortcut editor's capture, Escape,
// the list arrows, the bindings in force), then the desktop's own chords that no window acts on by itself
// here: quitting, closing, minimising and hiding, and Undo of the mail view's last move. Cut, copy, paste
// and select all are left to the text field that has the focus.

#include "TolmoCommon/Views/KeyEventFilter.h"

namespace tolmo {

class Composition;

namespace ApplicationKeys {

KeyEventFilter::Handler handler(Composition& composition);

} // namespace ApplicationKeys

} // namespace tolmo
