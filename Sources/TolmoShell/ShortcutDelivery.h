#pragma once

#include "TolmoCommon/Keyboard/ShortcutBinding.h"
#include "TolmoCommon/Keyboard/ShortcutOutcome.h"
#include "TolmoCommon/Keyboard/ShortcutRegistry.h"
#include "TolmoCommon/Keyboard/ShortcutTarget.h"
#include "TolmoCommon/Log.h"

#include <optional>
#include <string_view>

namespace tolmo {

class WindowCommands;

// Delivers a shortcut binding to a window's target and writes one line for every delivery, whichever road
// it came by: a key, a menu item, a toolbar button or the split view's sidebar toggle.
struct ShortcutDelivery {
    enum class Source { keyboard, menu, toolbar, sidebarToggle };

    static std::string_view text(Source source);
    // The first binding in force that runs the command, performed and logged; nothing when none runs it.
    static std::optional<ShortcutOutcome> deliverBinding(const CommandID& id,
                                                         const ShortcutRegistry& registry,
                                                         ShortcutTarget& target, Source source);
    static void log(const ShortcutOutcome& outcome, const ShortcutBinding& binding, Source source);
    static LogMessage line(const ShortcutOutcome& outcome, const ShortcutBinding& binding, Source source);
};

// Tooltips that name a command with its shortcut.
class ShortcutHints {
public:
    ShortcutHints(const ShortcutRegistry& registry, WindowCommands& commands)
        : registry_(registry), commands_(commands) {}

    // "Get new mail (F5)": the window's title of the command, else the binding's, with its first chord.
    std::optional<std::string> describe(const CommandID& id) const;
    // The first chord of the binding that runs the command, as menus show it.
    std::optional<std::string> chord(const CommandID& id) const;
    const ShortcutRegistry& registry() const { return registry_; }

private:
    const ShortcutRegistry& registry_;
    WindowCommands& commands_;
};

} // namespace tolmo
