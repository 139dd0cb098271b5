/*
 * Filters a list of bindings down to those a key press selects, testing scopes first and then
 * chords; a press that does not read as a key selects none.
 */
#include "TolmoCommon/Keyboard/ShortcutMatcher.h"

#include <algorithm>

namespace tolmo {

std::vector<ShortcutBinding> ShortcutMatcher::bindings(const KeyPress& press,
                                                       const std::vector<ShortcutBinding>& bindings,
                                                       ShortcutScope scopes, bool textFocused) {
    std::vector<ShortcutBinding> selected;
    // Read once: every chord of every binding is tested against the same reading.
    const auto reading = press.reading();
    if (reading.kind != KeyPress::Reading::Kind::key)
        return selected;
    for (const auto& binding : bindings) {
        if (!binding.scopes.intersects(scopes))
            continue;
        // any_of stops at the first chord that fits, so a binding with two fitting chords is still
        // added once.
        bool selects = std::any_of(binding.chords.begin(), binding.chords.end(), [&](const KeyChord& chord) {
            return (!textFocused || !chord.typesText()) && reading.selects(chord, press.modifiers);
        });
        if (selects)
            selected.push_back(binding);
    }
    return selected;
}

} // namespace tolmo
