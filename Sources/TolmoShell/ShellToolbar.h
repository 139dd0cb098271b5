#pragma once

#include "TolmoCommon/Keyboard/ShortcutOutcome.h"
#include "TolmoCommon/Keyboard/ShortcutRegistry.h"
#include "TolmoCommon/Kit/Icon.h"
#include "TolmoShell/TitleBarLayout.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tolmo {

class ShortcutHints;
class WindowCommands;

// One item of the main window's toolbar, computed afresh from the window's commands whenever asked.
struct ShellToolbarItem {
    // In the toolbar's order.
    enum class Kind { sidebarToggle, search, trouble, viewSwitch, newMessage, getMail, panel, theme, help };
    enum class Placement { leading, centre, trailing };
    static constexpr std::array<Kind, 9> allKinds{Kind::sidebarToggle, Kind::search,     Kind::trouble,
                                                  Kind::viewSwitch,    Kind::newMessage, Kind::getMail,
                                                  Kind::panel,         Kind::theme,      Kind::help};

    Kind kind;
    std::optional<CommandID> commandID; // none for the search pill, the trouble sign and the view switch
    std::string title;
    bool isEnabled = true;
    bool isTurning = false; // the icon spins
    Placement placement() const;
    friend bool operator==(const ShellToolbarItem&, const ShellToolbarItem&) = default;

    static std::string_view rawValue(Kind kind);
    static Icon icon(Kind kind);
};

struct ShellToolbar {
    using Kind = ShellToolbarItem::Kind;

    static ShellToolbarItem item(Kind kind, WindowCommands& commands);
    // The sidebar toggle only where there is a sidebar; the view switch only where it fits.
    static std::vector<ShellToolbarItem> items(WindowCommands& commands, const TitleBarFit& fit,
                                               bool trouble);
    static std::string tooltip(Kind kind, WindowCommands& commands, const ShortcutHints& hints);
    // Through the binding that runs the item's command when there is one (logged "from the toolbar"),
    // else the command itself; nothing for an item without a command.
    static std::optional<ShortcutOutcome> press(Kind kind, WindowCommands& commands,
                                                const ShortcutRegistry& shortcuts);
    // The sidebar toggle lies flat while the sidebar shows; every other button is raised.
    static bool raised(Kind kind, WindowCommands& commands);
};

} // namespace tolmo
