#pragma once

#include "TolmoCommandBar/CommandBarModel.h"
#include "TolmoCommon/ChangeSignal.h"
#include "TolmoCommon/Commands/AvailableCommands.h"
#include "TolmoCommon/Commands/CommandBinding.h"
#include "TolmoCommon/Keyboard/ShortcutTarget.h"
#include "TolmoCommon/Log.h"
#include "TolmoShell/ShellState.h"
#include "TolmoShell/ThemeController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolmo {

// The settings surface's navigation as the window's commands use it; the settings model implements it.
class SettingsNavigation {
public:
    virtual ~SettingsNavigation() = default;
    // Chooses a section by its id ("about", "accounts").
    virtual void show(std::string_view section) = 0;
    // Closes an open sub-page; false when none was open.
    virtual bool back() = 0;
    virtual void closeSubPage() = 0;
};

// The main window's command object and its shortcut target: which view is shown, whether the command bar
// or the shortcuts sheet is up, whether the window is key, the window's command bar, and every command the
// window offers, joined from the mail table, the composer-opening table, the window's own and the
// application's. Keys, menus, the toolbar and the command bar all find commands here, by identifier.
//
// Made once, as a shared object so that every closure it hands out holds it weakly: once it is gone an
// action does nothing. `changes()` is notified after an observed field takes a different value. Main
// thread only.
class WindowCommands : public ShortcutTarget, public std::enable_shared_from_this<WindowCommands> {
public:
    // The tables of commands other modules own, each asked afresh at every lookup. A module that has not
    // landed gives none.
    struct Tables {
        // The mail commands; they call `showMail` to bring the mail view forward.
        std::function<std::vector<CommandBinding>(std::function<void()> showMail)> mail;
        // The commands that open a composer ("mail.compose", "mail.reply", ...).
        std::function<std::vector<CommandBinding>()> compose;
        // The application's own ("app.check").
        std::function<std::vector<CommandBinding>()> application;
    };

    struct Parts {
        ShellState& shell;
        ThemeController& theme;
        // Absent until the settings model lands: no section to choose, no sub-page to close.
        std::shared_ptr<SettingsNavigation> settings;
        Tables tables;
        // Whether the mail viewer has a message chosen.
        std::function<bool()> hasSelection;
        // Whether any account syncs now.
        std::function<bool()> isSyncing;
        std::function<void(const std::string&)> toast;
        std::function<void()> showDataFolder;
        std::function<void()> showLogFile;
        // Starts a fresh add-account flow, which the window shows as a sheet.
        std::function<void()> addAccount;
        // Asks the mail viewer to open the inbox of its account scope.
        std::function<void()> openScopedInbox;
    };

    static std::shared_ptr<WindowCommands> make(Parts parts, Log log = Log("WindowCommands"));

    // The window's own command identifiers.
    static const CommandID openBarID, showShortcutsID, openSettingsID, showSidebarID, hideSidebarID,
        showPanelID, hidePanelID, chooseThemeID, addAccountID, createFolderID, showAboutID, openDataFolderID,
        openLogFileID;
    static constexpr const char* foldersArriveLater = "New folders arrive in a later version.";
    // Refused for the commands that act on the chosen message while another view is shown.
    static constexpr const char* notInMailView = "The mail view is not shown.";
    static AppCommand checkUpdates();
    static const CommandParameter& themeParameter();
    // The commands that act on the mail selection: available only while the mail view is shown, so a key
    // pressed in the task list never acts on a message the user cannot see.
    static bool actsOnSelection(const CommandID& id);
    // What a composer window declares; the shortcut lists count them as registered.
    static bool isComposerCommand(const CommandID& id);

    ChangeSignal& changes() { return changes_; }

    bool isBarOpen() const { return isBarOpen_; }
    void setBarOpen(bool open) { assign(isBarOpen_, open); }
    bool isShortcutOverviewOpen() const { return isShortcutOverviewOpen_; }
    void setShortcutOverviewOpen(bool open) { assign(isShortcutOverviewOpen_, open); }
    bool windowIsKey() const { return windowIsKey_; }
    void setWindowIsKey(bool key) { assign(windowIsKey_, key); }
    ViewKind view() const { return view_; }
    CommandBarModel& bar() { return bar_; }
    ShellState& shell() const { return parts_.shell; }
    ThemeController& theme() const { return parts_.theme; }

    // Closes the settings sub-page and settings, then shows the view.
    void show(ViewKind view);
    void openSettings(std::optional<std::string_view> section);
    // A sub-page closes first; without one, settings close.
    void stepBackInSettings();
    // Seeded with the command, or reset without one; then open.
    void openBar(std::optional<CommandID> id);
    void newFolder(std::optional<CommandValue> in);
    std::optional<std::string> newFolderUnavailableReason() const;
    std::optional<std::string> title(const CommandID& id) const;
    ActiveSurface activeSurface() const { return {view_, parts_.shell.settingsShown()}; }
    bool sidebarOnScreen() const;
    bool isSyncing() const { return parts_.isSyncing && parts_.isSyncing(); }
    // The theme that flips what the windows show now, as arguments of "theme.choose".
    CommandArguments oppositeThemeArguments() const;

    // Every binding, in table order: mail, composer, window, application.
    std::vector<CommandBinding> allBindings() const;
    // What the command bar lists: the bar bindings the catalogue admitted.
    std::vector<CommandBinding> bindings() const;
    // The first admitted binding of the id, else the first keys-only one; a refused one never runs.
    std::optional<CommandBinding> runnableBinding(const CommandID& id);
    // Connects the command bar and admits the bar bindings anew; each showing of the window calls it.
    void start();
    AvailableCommands availableCommands();

    // ShortcutTarget.
    ShortcutScope shortcutScopes() const override;
    bool hasCommandBar() const override { return true; }
    bool declares(const CommandID& id) const override;
    bool canRun(const CommandID& id) const override;
    bool fits(const CommandID& id) const override;
    bool run(const CommandID& id, const CommandArguments& arguments) override;
    bool openBarSeeding(const CommandID& id, const std::vector<std::string>& keywords) override;
    bool openBarTyping(std::string_view text) override;

private:
    WindowCommands(Parts parts, Log log);
    std::weak_ptr<WindowCommands> self() const {
        return std::const_pointer_cast<WindowCommands>(shared_from_this());
    }
    std::vector<CommandBinding> windowBindings() const;
    std::vector<CommandBinding> barBindings() const;
    std::vector<std::size_t> admit(const std::vector<CommandBinding>& bindings) const;
    // The bar bindings at the admitted positions; the first call admits them.
    std::vector<CommandBinding> admitted(const std::vector<CommandBinding>& bar) const;
    // const: lookups admit lazily, which changes no observed state.
    std::optional<CommandBinding> lookUp(const CommandID& id) const;
    std::string surfaceKey() const;
    bool panelWanted() const;
    void setView(ViewKind view) { assign(view_, view); }
    void chooseTheme(const CommandArguments& arguments);
    template <class T> void assign(T& field, T value) {
        if (field == value)
            return;
        field = std::move(value);
        changes_.notify();
    }

    Parts parts_;
    Log log_;
    bool isBarOpen_ = false;
    bool isShortcutOverviewOpen_ = false;
    bool windowIsKey_ = false;
    ViewKind view_ = ViewKind::mail;
    CommandBarModel bar_;
    mutable std::optional<std::vector<std::size_t>> admittedPositions_;
    ChangeSignal changes_;
};

} // namespace tolmo
