/*
 * Builds commands, parameters and values in a few words each and gathers a fixed set of them in
 * one struct, so that the tests share the same window. The struct's commands are made by the
 * builder functions from its own parameters, and a test either picks single commands or hands the
 * whole list to the code it checks. Expected chips and arguments refer to the same parameter
 * objects, so a change here moves both sides of those comparisons.
 */
#pragma once

// A small window's worth of commands, shaped like the mail window's: verbs with and without objects,
// spellings, shorthands, a verb several commands share, greedy text and greedy choices, keywords.

#include "TolmoCommandBar/CommandChip.h"
#include "TolmoCommon/Commands/AppCommand.h"

#include <optional>
#include <string>
#include <vector>

namespace tolmo::testing {

using Strings = std::vector<std::string>;

// The noun decides whether there is an object at all: std::nullopt leaves it empty, while "mail"
// gives an object holding "mail" and "The mail".
inline AppCommand command(std::string id, std::string verb, std::optional<std::string> noun,
                          std::string title, std::vector<CommandParameter> parameters = {},
                          Strings spellings = {}, Strings shorthands = {}) {
    std::optional<CommandObject> object;
    if (noun)
        object = CommandObject{*noun, "The " + *noun};
    // The values are matched by position, so their order must follow what AppCommand expects.
    return {CommandID(std::move(id)), std::move(verb),  std::move(object),    std::move(spellings),
            std::move(shorthands),    std::move(title), std::move(parameters)};
}

inline CommandParameter parameter(std::optional<std::string> keyword, std::string title,
                                  CommandParameter::Kind kind, bool isGreedy = false) {
    return {std::move(keyword), std::move(title), kind, isGreedy};
}

inline CommandValue value(std::string text, std::optional<std::string> detail = std::nullopt) {
    return {std::move(text), "ref:" + text, std::move(detail)};
}

// Neither optional part is set, which is the form the reading tests expect for words that came
// from free text instead of a chosen value.
inline CommandValue typed(std::string text) {
    return {std::move(text), std::nullopt, std::nullopt};
}

// Members are initialised in declaration order, so the parameters must stay above the commands
// that copy them.
struct Catalogue {
    // find: free words, then "in" several folders, "from" one sender, "subject" free text.
    CommandParameter words =
        parameter(std::nullopt, "Words to look for", CommandParameter::Kind::text(), true);
    CommandParameter in = parameter("in", "Folders to look in", CommandParameter::Kind::choice(true));
    CommandParameter from = parameter("from", "The sender", CommandParameter::Kind::choice(false));
    CommandParameter subject = parameter("subject", "Words of the subject", CommandParameter::Kind::text());
    // move and open: one folder, greedy.
    CommandParameter to =
        parameter("to", "The folder to move to", CommandParameter::Kind::choice(false), true);
    CommandParameter folder =
        parameter(std::nullopt, "The folder to open", CommandParameter::Kind::choice(false), true);
    // show without object: where.
    CommandParameter where =
        parameter("on", "The screen to show it on", CommandParameter::Kind::choice(false));

    AppCommand getMail = command("mail.get", "get", "mail", "Get new mail", {}, {"fetch", "sync", "refresh"});
    AppCommand openFolder =
        command("folder.open", "open", "folder", "Go to folder", {folder}, {}, {"g", "go"});
    AppCommand archive = command("message.archive", "archive", std::nullopt, "Archive");
    AppCommand markRead = command("message.read", "mark read", std::nullopt, "Mark as read", {}, {"read"});
    AppCommand reply = command("mail.reply", "reply", std::nullopt, "Reply");
    AppCommand replyAll = command("mail.replyAll", "reply all", std::nullopt, "Reply to all");
    AppCommand move = command("message.move", "move", std::nullopt, "Move to folder", {to}, {"file", "m"});
    AppCommand find = command("mail.find", "find", std::nullopt, "Find messages", {words, in, from, subject});
    // "display" is given to this command alone, yet the completer tests reach "show panel" through
    // it as well.
    AppCommand showSidebar = command("sidebar.show", "show", "sidebar", "Show the sidebar", {}, {"display"});
    AppCommand showPanel = command("panel.show", "show", "panel", "Show the panel");
    AppCommand show = command("window.show", "show", std::nullopt, "Show the window", {where});

    // The order matters to callers, because the completer settles ties by it. Each call builds a
    // new vector of copies.
    std::vector<AppCommand> all() const {
        return {getMail, openFolder, archive,     markRead,  reply, replyAll,
                move,    find,       showSidebar, showPanel, show};
    }
};

} // namespace tolmo::testing
