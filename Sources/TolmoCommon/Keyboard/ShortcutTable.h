#pragma once

#include "TolmoCommon/Commands/AvailableCommands.h"
#include "TolmoCommon/Keyboard/KeyChord.h"
#include "TolmoCommon/Keyboard/ShortcutBinding.h"
#include "TolmoCommon/Keyboard/ShortcutRegistry.h"

#include <optional>
#include <string>
#include <vector>

namespace tolmo {

// One row of the shortcut lists: a binding, or a system shortcut, which cannot be rebound.
struct ShortcutRow {
    std::optional<std::string> bindingID; // absent for a system shortcut
    std::string title;
    std::vector<KeyChord> chords;
    bool isAvailable = true; // the binding's command exists in the window that asked
    bool isDefault = true;   // no override is stored for the binding

    // The binding's id, else "system." + the title.
    std::string id() const { return bindingID ? *bindingID : "system." + title; }
    bool isUnbound() const { return chords.empty(); }
    bool isFixed() const { return !bindingID; }

    friend bool operator==(const ShortcutRow&, const ShortcutRow&) = default;
};

struct ShortcutGroup {
    std::string title;
    std::vector<ShortcutRow> rows;

    // What the group weighs when the overview balances its two columns: its rows and its title.
    std::size_t weight() const { return rows.size() + 1; }

    friend bool operator==(const ShortcutGroup&, const ShortcutGroup&) = default;
};

// The grouped rows of the shortcut overview and the shortcut settings, as the asking window sees them.
struct ShortcutTable {
    // The title of the system shortcuts' group, always the overview's last.
    static constexpr const char* systemTitle = "System";

    struct Columns {
        std::vector<ShortcutGroup> left;
        std::vector<ShortcutGroup> right;
    };

    // The bindings in force by group, groups in the order they first appear, rows in the registry's order.
    static std::vector<ShortcutGroup> groups(const ShortcutRegistry& registry,
                                             const AvailableCommands& available);
    // A binding that runs one command shows under that command's title in the window, when it has one.
    static std::string title(const ShortcutBinding& binding, const AvailableCommands& available);
    // The groups, then the system group (also when empty).
    static std::vector<ShortcutGroup> overview(const ShortcutRegistry& registry,
                                               const AvailableCommands& available);
    // Groups go left while the weight before them is below half the total (halved in whole numbers); from
    // the first that goes right, all go right.
    static Columns columns(const std::vector<ShortcutGroup>& groups);
    // What holds a refused chord, for "... is already used by" the owner.
    static std::string owner(const ShortcutRegistry::Conflict& conflict, const AvailableCommands& available);
};

} // namespace tolmo
