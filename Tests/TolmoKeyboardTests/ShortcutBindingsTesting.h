#pragma once

#include "KeyboardTesting.h"
#include "TolmoCommon/Keyboard/ShortcutBinding.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace tolmo::testing {

// A binding that runs the command of its own id, on the chords written as stored texts.
inline ShortcutBinding binding(std::string id, std::initializer_list<const char*> chords,
                               ShortcutScope scopes = ShortcutScope::global,
                               ShortcutBinding::Group group = ShortcutBinding::Group::general) {
    std::vector<KeyChord> made;
    for (const char* text : chords)
        made.push_back(chord(text));
    auto command = CommandID(id);
    return {std::move(id), "Title of " + command.rawValue, group, scopes, ShortcutAction::Run{command}, made};
}

inline std::vector<std::string> ids(const std::vector<ShortcutBinding>& bindings) {
    std::vector<std::string> ids;
    for (const auto& binding : bindings)
        ids.push_back(binding.id);
    return ids;
}

} // namespace tolmo::testing
