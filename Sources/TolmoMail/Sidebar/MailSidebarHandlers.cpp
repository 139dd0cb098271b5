/*
 * Builds the sidebar's callbacks over the commands a window offers. The window's functions are
 * moved into one shared object that the callbacks hold, so it lives as long as any of them.
 * Bindings are asked for again on each call, so what can run is judged at that moment and not when
 * the handlers were made.
 */
#include "TolmoMail/Sidebar/MailSidebarHandlers.h"

#include "TolmoCommon/Keyboard/ShortcutRegistry.h"

#include <algorithm>

namespace tolmo {

namespace {

const CommandID settingsOpen{"settings.open"};
const CommandID shortcutsShow{"shortcuts.show"};
const CommandID accountAdd{"account.add"};
const CommandID folderCreate{"folder.create"};

std::optional<CommandBinding> offered(const std::vector<CommandBinding>& bindings, const CommandID& id) {
    const auto found = std::find_if(bindings.begin(), bindings.end(), [&id](const CommandBinding& binding) {
        return binding.command.id == id;
    });
    // Returns a copy, so the result does not depend on the list of bindings staying alive. The
    // first binding with the id wins.
    return found == bindings.end() ? std::nullopt : std::optional(*found);
}

// The window's command when it offers it and it can run now.
std::optional<CommandBinding> available(const MailSidebarHandlers::Window& window, const CommandID& id) {
    auto binding = offered(window.bindings(), id);
    return binding && !binding->unavailableReason() ? binding : std::nullopt;
}

} // namespace

MailSidebarHandlers MailSidebarHandlers::over(Window window) {
    auto shared = std::make_shared<Window>(std::move(window));
    // Gives a fixed text when the window does not offer the command, else the binding's own
    // reason, which is empty when it can run. Both newFolder and newFolderUnavailableReason use
    // it, so they judge by the same rule.
    auto reason = [shared]() -> std::optional<std::string> {
        if (auto binding = offered(shared->bindings(), folderCreate))
            return binding->unavailableReason();
        return std::string(noFolderCreation);
    };
    auto runIfAvailable = [shared](const CommandID& id) {
        // The id is captured by value because the callback outlives the reference passed in. A
        // command that cannot run at the time of the call is skipped silently.
        return [shared, id] {
            if (auto binding = available(*shared, id))
                binding->run(CommandArguments());
        };
    };
    return {
        .openSettings = [shared] { shared->openSettings(); },
        .settingsShortcut = [shared]() -> std::optional<KeyChord> {
            const auto binding = shared->shortcuts.bindingRunning(settingsOpen);
            const auto chord = binding ? binding->menuChord() : std::nullopt;
            // A chord whose key has no key equivalent counts as no shortcut.
            return chord && chord->key.keyEquivalent() ? chord : std::nullopt;
        },
        .manageAccounts =
            [shared] {
                // The section is chosen first, so it is already set when the settings open.
                shared->selectAccountsSection();
                shared->openSettings();
            },
        .showShortcuts = runIfAvailable(shortcutsShow),
        .canShowShortcuts = [shared] { return available(*shared, shortcutsShow).has_value(); },
        .addAccount = runIfAvailable(accountAdd),
        .newFolder =
            [shared, reason](std::optional<CommandValue> parent) {
                // A refusal is shown as a toast and leaves the command bar alone; otherwise the
                // bar is seeded with the command and the parent, which may be empty.
                if (auto why = reason()) {
                    shared->toasts->show(*why);
                    return;
                }
                shared->seedCommandBar(folderCreate, std::move(parent));
            },
        .newFolderUnavailableReason = reason,
    };
}

} // namespace tolmo
