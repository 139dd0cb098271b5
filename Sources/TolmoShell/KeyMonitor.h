#pragma once

#include "TolmoCommon/Keyboard/KeyPress.h"
#include "TolmoCommon/Keyboard/ShortcutCapture.h"
#include "TolmoCommon/Keyboard/ShortcutOutcome.h"
#include "TolmoCommon/Keyboard/ShortcutRegistry.h"
#include "TolmoCommon/Log.h"

#include <memory>
#include <optional>

namespace tolmo {

class ShortcutTarget;
class WindowCommands;

// The road of every key press of the application, before any window sees it: the shortcut editor's
// capture first, then, in the main window, Escape and the list arrows, then the shortcut bindings in force
// delivered to the command owner of the window that received the press. The windows' one key event filter
// describes the window and applies the answer. Main thread only.
class KeyMonitor {
public:
    // The window that received the press, as the key road needs it.
    struct Window {
        // The window's command owner; none: the press goes on.
        ShortcutTarget* owner = nullptr;
        // An editable text field or view, or a view that takes typed text, holds the focus.
        bool textFocused = false;
        // Nothing in the window holds the focus but the window itself or its content.
        bool focusOnWindow = true;
    };

    enum class Step {
        captured,                 // the shortcut editor took it
        passed,                   // nothing took it: it goes on to the window
        closedBar,                // Escape closed the command bar
        clearFocus,               // Escape takes the focus out of the field: the window must do so
        dismissedFloatingSidebar, // Escape sent the floating sidebar away
        steppedBackInSettings,    // Escape closed a settings page or settings
        stepped,                  // an arrow moved the message selection
        delivered,                // a binding acted
    };

    struct Route {
        Step step = Step::passed;
        // The last delivery's outcome, when a binding matched.
        std::optional<ShortcutOutcome> outcome;
        bool swallowed() const { return step != Step::passed; }
        friend bool operator==(const Route&, const Route&) = default;
    };

    KeyMonitor(ShortcutRegistry& registry, ShortcutCapture& capture, std::shared_ptr<WindowCommands> main,
               Log log = Log("KeyMonitor"));

    Route handle(const KeyPress& press, const Window& window);

private:
    Route escape(const Window& window);
    Route step(int direction, const Window& window);
    void logUnmatched(const KeyPress& press, bool textFocused) const;

    ShortcutRegistry& registry_;
    ShortcutCapture& capture_;
    std::shared_ptr<WindowCommands> main_;
    Log log_;
};

} // namespace tolmo
