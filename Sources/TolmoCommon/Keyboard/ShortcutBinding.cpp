#include "TolmoCommon/Keyboard/ShortcutBinding.h"

#include <algorithm>

namespace tolmo {

std::string_view ShortcutBinding::rawValue(Group group) {
    switch (group) {
    case Group::general:
        return "general";
    case Group::mail:
        return "mail";
    case Group::navigation:
        return "navigation";
    case Group::view:
        return "view";
    }
    return {};
}

std::optional<ShortcutBinding::Group> ShortcutBinding::groupWithRawValue(std::string_view raw) {
    for (auto group : allGroups)
        if (rawValue(group) == raw)
            return group;
    return std::nullopt;
}

std::string_view ShortcutBinding::groupTitle(Group group) {
    switch (group) {
    case Group::general:
        return "General";
    case Group::mail:
        return "Mail";
    case Group::navigation:
        return "Navigation";
    case Group::view:
        return "View";
    }
    return {};
}

ShortcutBinding ShortcutBinding::with(std::vector<KeyChord> newChords) const {
    ShortcutBinding copy = *this;
    copy.chords = std::move(newChords);
    return copy;
}

std::optional<KeyChord> ShortcutBinding::menuChord() const {
    auto found =
        std::find_if(chords.begin(), chords.end(), [](const KeyChord& chord) { return !chord.typesText(); });
    if (found == chords.end())
        return std::nullopt;
    return *found;
}

} // namespace tolmo
