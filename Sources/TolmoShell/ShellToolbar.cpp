/*
 * Builds each toolbar item from the window's commands at the moment of asking, so titles, command
 * ids and enabled states follow the current bindings. The tooltip and press functions rebuild the
 * item through the same item function, which keeps a toggle's text and action in step with the
 * form it would show. A press first goes through shortcut delivery and falls back to running the
 * command's own binding.
 */
#include "TolmoShell/ShellToolbar.h"

#include "TolmoShell/ShortcutDelivery.h"
#include "TolmoShell/WindowCommands.h"

namespace tolmo {

namespace {

using Kind = ShellToolbarItem::Kind;

// False both when the command has no runnable binding and when its binding gives a reason for
// being unavailable.
bool canRun(WindowCommands& commands, const CommandID& id) {
    auto binding = commands.runnableBinding(id);
    return binding && !binding->unavailableReason();
}

// The hide form while its binding fits, else the show form.
ShellToolbarItem toggle(Kind kind, WindowCommands& commands, const CommandID& hide, const CommandID& show,
                        const char* hideTitle, const char* showTitle) {
    // Fit alone chooses the form; canRun then judges the chosen id separately. When neither
    // command can run, the item is therefore the disabled show form, unless the hide binding still
    // fits.
    auto hiding = commands.runnableBinding(hide);
    const bool hides = hiding && hiding->fits();
    const CommandID& id = hides ? hide : show;
    return {kind, id, hides ? hideTitle : showTitle, canRun(commands, id), false};
}

ShellToolbarItem commandItem(Kind kind, WindowCommands& commands, CommandID id, const char* title,
                             bool turning = false) {
    // Worked out before id is moved into the result, since a moved-from id could no longer be
    // looked up.
    const bool enabled = canRun(commands, id);
    return {kind, std::move(id), title, enabled, turning};
}

} // namespace

ShellToolbarItem::Placement ShellToolbarItem::placement() const {
    if (kind == Kind::sidebarToggle)
        return Placement::leading;
    // Only search is centred; whatever is neither it nor the sidebar toggle trails.
    return kind == Kind::search ? Placement::centre : Placement::trailing;
}

std::string_view ShellToolbarItem::rawValue(Kind kind) {
    switch (kind) {
    case Kind::sidebarToggle:
        return "sidebarToggle";
    case Kind::search:
        return "search";
    case Kind::trouble:
        return "trouble";
    case Kind::viewSwitch:
        return "viewSwitch";
    case Kind::newMessage:
        return "newMessage";
    case Kind::getMail:
        return "getMail";
    case Kind::panel:
        return "panel";
    case Kind::theme:
        return "theme";
    case Kind::help:
        return "help";
    }
    // Every enumerator returns above, so only a value outside the enumeration gets here.
    return "";
}

Icon ShellToolbarItem::icon(Kind kind) {
    switch (kind) {
    case Kind::sidebarToggle:
        return Icon::sidebar;
    case Kind::search:
        return Icon::search;
    case Kind::trouble:
        return Icon::alert;
    case Kind::viewSwitch:
        return Icon::mail;
    case Kind::newMessage:
        return Icon::compose;
    case Kind::getMail:
        return Icon::sync;
    case Kind::panel:
        return Icon::sidebarRight;
    case Kind::theme:
        return Icon::moon;
    case Kind::help:
        return Icon::help;
    }
    return Icon::help;
}

ShellToolbarItem ShellToolbar::item(Kind kind, WindowCommands& commands) {
    switch (kind) {
    case Kind::sidebarToggle:
        return toggle(kind, commands, WindowCommands::hideSidebarID, WindowCommands::showSidebarID,
                      "Hide Sidebar", "Show Sidebar");
    case Kind::search:
        return {kind, std::nullopt, "Search or type a command", true, false};
    case Kind::trouble:
        return {kind, std::nullopt, "An account needs attention", true, false};
    case Kind::viewSwitch:
        return {kind, std::nullopt, "Mail, Calendar or Tasks", true, false};
    case Kind::newMessage:
        return commandItem(kind, commands, CommandID("mail.compose"), "New Message");
    case Kind::getMail:
        // The one item that passes a turning state: its icon spins for as long as the window
        // reports syncing.
        return commandItem(kind, commands, CommandID("mail.get"), "Get Mail", commands.isSyncing());
    case Kind::panel:
        return toggle(kind, commands, WindowCommands::hidePanelID, WindowCommands::showPanelID,
                      "Hide Side Panel", "Show Side Panel");
    case Kind::theme:
        return commandItem(kind, commands, WindowCommands::chooseThemeID, "Theme");
    case Kind::help:
        return commandItem(kind, commands, WindowCommands::showShortcutsID, "Keyboard Shortcuts");
    }
    return {kind, std::nullopt, "", false, false};
}

std::vector<ShellToolbarItem> ShellToolbar::items(WindowCommands& commands, const TitleBarFit& fit,
                                                  bool trouble) {
    std::vector<ShellToolbarItem> items;
    // Push order is display order and follows the order of Kind. Search and the five kinds in the
    // loop are unconditional, so a surface without a sidebar, with no trouble and no room for the
    // view switch, gets 1 + 5 = 6 items; with all three conditions met it gets 9.
    if (commands.activeSurface().sidebar())
        items.push_back(item(Kind::sidebarToggle, commands));
    items.push_back(item(Kind::search, commands));
    if (trouble)
        items.push_back(item(Kind::trouble, commands));
    if (fit.showsViewSwitch)
        items.push_back(item(Kind::viewSwitch, commands));
    for (auto kind : {Kind::newMessage, Kind::getMail, Kind::panel, Kind::theme, Kind::help})
        items.push_back(item(kind, commands));
    return items;
}

std::string ShellToolbar::tooltip(Kind kind, WindowCommands& commands, const ShortcutHints& hints) {
    const auto shown = item(kind, commands);
    // The search item carries no command id, so its chord is looked up under openBarID and added
    // in brackets after the title.
    if (kind == Kind::search) {
        if (auto keys = hints.chord(WindowCommands::openBarID))
            return shown.title + " (" + *keys + ")";
        return shown.title;
    }
    // A description from the hints replaces the title entirely; the title serves only when there
    // is no command or no description.
    if (shown.commandID)
        if (auto described = hints.describe(*shown.commandID))
            return *described;
    return shown.title;
}

std::optional<ShortcutOutcome> ShellToolbar::press(Kind kind, WindowCommands& commands,
                                                   const ShortcutRegistry& shortcuts) {
    // Resolved at press time, so a toggle acts on the form that holds now: hide while the hide
    // binding fits, otherwise show.
    const auto id = item(kind, commands).commandID;
    if (!id)
        return std::nullopt;
    // Any outcome delivered here ends the press, whatever it says, so the command can't run a
    // second time below. Only an empty result goes on to the direct run.
    if (auto delivered =
            ShortcutDelivery::deliverBinding(*id, shortcuts, commands, ShortcutDelivery::Source::toolbar))
        return delivered;
    auto binding = commands.runnableBinding(*id);
    // The same test as canRun, made on the binding about to run. If it fails, the caller still
    // gets an outcome, unavailable, which differs from the empty result for an item with no
    // command.
    if (binding && !binding->unavailableReason()) {
        binding->run(CommandArguments());
        return ShortcutOutcome::ran(*id);
    }
    return ShortcutOutcome::unavailable(*id);
}

bool ShellToolbar::raised(Kind kind, WindowCommands& commands) {
    // For other kinds the first test already decides, and the window isn't asked about its
    // sidebar.
    return kind != Kind::sidebarToggle || !commands.sidebarOnScreen();
}

} // namespace tolmo
