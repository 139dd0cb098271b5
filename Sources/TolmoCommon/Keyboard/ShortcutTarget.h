#pragma once

#include "TolmoCommon/Commands/CommandArguments.h"
#include "TolmoCommon/Commands/CommandID.h"
#include "TolmoCommon/Keyboard/ShortcutScope.h"

#include <string>
#include <string_view>
#include <vector>

namespace tolmo {

// The object that owns a window's commands and on which the window's shortcuts, menu items and toolbar
// buttons act: the main window's commands and each composer's model. A window's root widget carries an
// anchor that holds its target weakly (std::weak_ptr), so a window never keeps a closed composer's model
// alive; the windows find the key window's target by a breadth-first search for that anchor, the one
// nearest the root first. Called on the main thread only.
class ShortcutTarget {
public:
    virtual ~ShortcutTarget() = default;

    // The first five only answer; they never change anything.
    virtual ShortcutScope shortcutScopes() const = 0;
    virtual bool hasCommandBar() const = 0;
    // Whether the window offers the command at all.
    virtual bool declares(const CommandID& id) const = 0;
    // Whether the command can run now.
    virtual bool canRun(const CommandID& id) const = 0;
    // Whether the command suits the present state.
    virtual bool fits(const CommandID& id) const = 0;

    // Runs the command if it can, and says whether it ran.
    virtual bool run(const CommandID& id, const CommandArguments& arguments) = 0;
    // Opens the command bar with the command laid down and the named keywords of its parameters after it;
    // false, and the bar stays closed, when the bar has no binding for the command.
    virtual bool openBarSeeding(const CommandID& id, const std::vector<std::string>& keywords) = 0;
    // Opens the command bar with `text` typed into it.
    virtual bool openBarTyping(std::string_view text) = 0;
};

} // namespace tolmo
