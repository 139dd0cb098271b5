#pragma once

#include "TolmoCommon/Keyboard/KeyChord.h"
#include "TolmoCommon/Keyboard/ShortcutAction.h"
#include "TolmoCommon/Keyboard/ShortcutScope.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmo {

// One configurable shortcut: chords that perform an action in a set of scopes.
struct ShortcutBinding {
    // Where the shortcut lists show a binding.
    enum class Group { general, mail, navigation, view };
    static constexpr Group allGroups[] = {Group::general, Group::mail, Group::navigation, Group::view};

    static std::string_view rawValue(Group group);
    // Nothing for a text that is not exactly one of the raw values ("mail", not "Mail").
    static std::optional<Group> groupWithRawValue(std::string_view rawValue);
    static std::string_view groupTitle(Group group);

    // A copy with other chords.
    ShortcutBinding with(std::vector<KeyChord> chords) const;
    // The first chord with command or control, which a menu can show; the others would type text.
    std::optional<KeyChord> menuChord() const;

    // Unique among the shipped bindings, and a namespace apart from command identifiers
    // ("commandBar.open"); it names the user's override in the settings.
    std::string id;
    std::string title; // what the binding does ("Open the command bar")
    Group group;
    ShortcutScope scopes;
    ShortcutAction action;
    std::vector<KeyChord> chords; // in order; none: the binding has no key
};

} // namespace tolmo
