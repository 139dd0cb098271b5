#pragma once

#include "TolmoCommon/Keyboard/KeyChord.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmo {

// The user's chords for one binding as the settings hold them: the chords' stored texts joined by one
// blank. The empty text is a valid list of no chords.
struct ShortcutOverride {
    // The chords in order, duplicates kept; leading, trailing and repeated blanks don't matter. Nothing
    // when any piece is not a chord.
    static std::optional<std::vector<KeyChord>> read(std::string_view text);
    static std::string text(const std::vector<KeyChord>& chords);
};

} // namespace tolmo
