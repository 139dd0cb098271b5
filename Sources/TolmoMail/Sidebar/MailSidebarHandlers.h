#pragma once

// What the mail sidebar, its rows and its account chip may ask of the main window: the settings, the
// shortcut overview, adding an account and creating a folder. The views only call these closures; they
// hold no window command themselves. Made, held and called on the main thread.

#include "TolmoCommon/Commands/CommandBinding.h"
#include "TolmoCommon/Commands/CommandValue.h"
#include "TolmoCommon/Keyboard/KeyChord.h"
#include "TolmoCommon/Toasts.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolmo {

class ShortcutRegistry;

struct MailSidebarHandlers {
    // What the shell fills the handlers from.
    struct Window {
        // The window's command bindings, asked afresh at each call.
        std::function<std::vector<CommandBinding>()> bindings;
        std::function<void()> openSettings;
        // Selects the accounts section of the settings, without showing them.
        std::function<void()> selectAccountsSection;
        // Opens the command bar seeded with the command, its folder parameter filled with the value.
        std::function<void(const CommandID&, std::optional<CommandValue>)> seedCommandBar;
        const ShortcutRegistry& shortcuts;
        std::shared_ptr<Toasts> toasts;
    };

    std::function<void()> openSettings;
    // The menu chord of the binding that runs "settings.open", when it has one a menu can show.
    std::function<std::optional<KeyChord>()> settingsShortcut;
    // The accounts section of the settings, shown.
    std::function<void()> manageAccounts;
    // Runs "shortcuts.show" when the window offers it and it is available.
    std::function<void()> showShortcuts;
    std::function<bool()> canShowShortcuts;
    // Runs "account.add" when the window offers it and it is available.
    std::function<void()> addAccount;
    // Creates a folder inside the given one (none: at the top level): the command bar seeded with
    // "folder.create", or the reason it cannot run as a toast.
    std::function<void(std::optional<CommandValue>)> newFolder;
    // Why no folder can be created now; none when one can.
    std::function<std::optional<std::string>()> newFolderUnavailableReason;

    // The handlers over a window's commands and settings.
    static MailSidebarHandlers over(Window window);

    static constexpr std::string_view noFolderCreation = "New folders arrive in a later version.";
};

} // namespace tolmo
