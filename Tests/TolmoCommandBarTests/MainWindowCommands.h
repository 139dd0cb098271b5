/*
 * Builds sample data in two parts that the last function joins: a list of commands, some with a
 * folder parameter, and a list of folder values. bindings() wraps each command in a
 * CommandBinding, whose closures answer later whether the command is available and which folders
 * fit a typed word. Every call builds its lists anew, so callers may change or move what they get.
 * Within one result of bindings() the closures share a single folder list.
 */
#pragma once

// A main window's worth of bar commands (the mail commands, the composer's four, the window's own) with
// two accounts' folders as the folder values: the sample the benchmark and the pictures of the bar use.

#include "TolmoCommandBar/CommandText.h"
#include "TolmoCommandBarTests/CommandBarTesting.h"
#include "TolmoCommon/Commands/AppCommand.h"
#include "TolmoCommon/Commands/CommandBinding.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolmo::testing::MainWindowCommands {

inline std::vector<AppCommand> commands() {
    // The keyword is std::nullopt where the value follows the command directly, and "to" for
    // message.move. theme.choose borrows this helper too, so bindings() offers it the same folder
    // values.
    auto folder = [](std::optional<std::string> keyword, std::string title) {
        return CommandParameter{std::move(keyword), std::move(title), CommandParameter::Kind::choice(false),
                                true};
    };
    return {
        command("mail.get", "get", "mail", "Get new mail", {}, {"fetch", "sync", "refresh"}),
        command("folder.open", "open", "folder", "Go to folder", {folder(std::nullopt, "The folder to open")},
                {}, {"g", "go"}),
        command("folder.rebuild", "rebuild", "folder", "Rebuild folder",
                {folder(std::nullopt, "The folder to rebuild")}),
        command("message.load", "load", "images", "Load remote content"),
        command("message.read", "mark read", std::nullopt, "Mark as read", {}, {"read"}),
        command("message.unread", "mark unread", std::nullopt, "Mark as unread", {}, {"unread"}),
        command("message.flag", "flag", std::nullopt, "Flag the message"),
        command("message.unflag", "unflag", std::nullopt, "Remove the flag"),
        command("message.delete", "delete", std::nullopt, "Move to Trash"),
        command("message.archive", "archive", std::nullopt, "Archive"),
        command("message.move", "move", std::nullopt, "Move to folder",
                {folder("to", "The folder to move to")}, {"file", "m"}),
        command("move.undo", "undo", std::nullopt, "Undo the last move", {}, {"back"}),
        command("mail.compose", "compose", std::nullopt, "New message", {}, {"new", "write", "n"}),
        command("mail.reply", "reply", std::nullopt, "Reply to the sender"),
        command("mail.replyAll", "reply all", std::nullopt, "Reply to everyone", {}, {"replyall"}),
        command("mail.forward", "forward", std::nullopt, "Forward the message"),
        command("inbox.open", "open", "inbox", "Show mail"),
        command("calendar.open", "open", "calendar", "Show calendar"),
        command("tasks.open", "open", "tasks", "Show tasks"),
        command("settings.open", "open", "settings", "Open settings"),
        command("about.show", "show", "about", "Show about tolmo"),
        command("data.open", "open", "data", "Show data folder"),
        command("log.open", "open", "log", "Show log file"),
        command("panel.show", "show", "panel", "Show the side panel"),
        command("panel.hide", "hide", "panel", "Hide the side panel"),
        command("theme.choose", "choose", "theme", "Choose the theme",
                {folder(std::nullopt, "Light, Dark or Automatic")}, {"pick"}),
        command("shortcuts.show", "show", "shortcuts", "Show keyboard shortcuts"),
        command("account.add", "add", "account", "Add account"),
        command("sidebar.show", "show", "sidebar", "Show the sidebar"),
        command("sidebar.hide", "hide", "sidebar", "Hide the sidebar"),
        command("app.check", "check", "updates", "Check for updates"),
    };
}

// Twenty names under each of two accounts give forty values. Each text occurs twice, so a value is
// told apart by its id and account and not by its text.
inline std::vector<CommandValue> folders() {
    const Strings names{"Inbox",    "Sent",   "Drafts", "Archive",     "Trash",   "Junk", "Invoices",
                        "Receipts", "Travel", "Taxes",  "Family",      "Friends", "Work", "Projects",
                        "Hiring",   "Lists",  "Rust",   "Newsletters", "Old",     "Later"};
    std::vector<CommandValue> values;
    for (const auto* account : {"ada@example.org", "ada@work.example"}) {
        // The id is the running count over both accounts: the first account's Inbox gets "1", its
        // Later "20", and the second account's Inbox "21".
        for (const auto& name : names)
            values.push_back({name, std::to_string(values.size() + 1), account});
    }
    return values;
}

// The commands as bindings: every one available unless `unavailable` names it, the folders offered for
// every choice as the typed word narrows them, and runs that do nothing.
inline std::vector<CommandBinding>
bindings(std::function<std::optional<std::string>(const AppCommand&)> unavailable = [](const AppCommand&) {
    // The lambda returns std::nullopt_t, which std::function converts to the empty optional that
    // stands for an available command.
    return std::nullopt;
}) {
    // Held as the window's library is: the closures share it.
    auto all = std::make_shared<const std::vector<CommandValue>>(folders());
    std::vector<CommandBinding> list;
    // The range-for keeps the temporary vector alive for the whole loop, so each command can be
    // taken by mutable reference and moved from at the end of its turn.
    for (auto& command : commands()) {
        CommandBinding::Options options;
        // The copy has to be made before the command is moved into its binding below, for the
        // closure needs a whole command whenever it is asked later.
        auto shared = std::make_shared<const AppCommand>(command);
        options.unavailableReason = [unavailable, shared] { return unavailable(*shared); };
        // An empty word is a prefix of every text and so keeps all forty folders. Just the
        // folder's text is folded here, so the word is compared as it arrives. A match in both
        // accounts yields two values, the first account's ahead.
        options.values = [all](const CommandParameter&, std::string_view word) {
            std::vector<CommandValue> kept;
            for (const auto& folder : *all) {
                if (CommandText::folded(folder.text).starts_with(word))
                    kept.push_back(folder);
            }
            return kept;
        };
        // The move comes last in the turn, after everything that reads the command.
        list.emplace_back(
            std::move(command), [](const CommandArguments&) {}, std::move(options));
    }
    return list;
}

} // namespace tolmo::testing::MainWindowCommands
