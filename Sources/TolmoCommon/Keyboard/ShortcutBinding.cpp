/*
 * Gives shortcut groups their stored and shown names, and derives chords and copies from a
 * binding. Both names and the reverse lookup use one table, so a group's raw value reads back as
 * the same group.
 */
#include "TolmoCommon/Keyboard/ShortcutBinding.h"

#include <algorithm>

namespace tolmo {
namespace {

struct GroupNames {
    ShortcutBinding::Group group;
    std::string_view rawValue;
    std::string_view title;
};

constexpr GroupNames groupNames[] = {
    {ShortcutBinding::Group::general, "general", "General"},
    {ShortcutBinding::Group::mail, "mail", "Mail"},
    {ShortcutBinding::Group::navigation, "navigation", "Navigation"},
    {ShortcutBinding::Group::view, "view", "View"},
};

// The search result is dereferenced without a test for the end, so every group must have a row in
// the table.
const GroupNames& namesOf(ShortcutBinding::Group group) {
    return *std::find_if(std::begin(groupNames), std::end(groupNames),
                         [&](const GroupNames& names) { return names.group == group; });
}

} // namespace

std::string_view ShortcutBinding::rawValue(Group group) {
    return namesOf(group).rawValue;
}

std::optional<ShortcutBinding::Group> ShortcutBinding::groupWithRawValue(std::string_view raw) {
    for (const auto& names : groupNames)
        if (names.rawValue == raw)
            return names.group;
    return std::nullopt;
}

std::string_view ShortcutBinding::groupTitle(Group group) {
    return namesOf(group).title;
}

ShortcutBinding ShortcutBinding::with(std::vector<KeyChord> newChords) const {
    ShortcutBinding copy = *this;
    copy.chords = std::move(newChords);
    return copy;
}

std::optional<KeyChord> ShortcutBinding::menuChord() const {
    // Order decides: with "k", "cmd+k" and "ctrl+k" the result is "cmd+k". A binding without
    // chords, or with only typing ones, gives nothing.
    auto found =
        std::find_if(chords.begin(), chords.end(), [](const KeyChord& chord) { return !chord.typesText(); });
    if (found == chords.end())
        return std::nullopt;
    return *found;
}

} // namespace tolmo
