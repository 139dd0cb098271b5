/*
 * Builds the command bindings that start a message: a new one, a reply, a reply to all or a
 * forward. Running a binding passes a compose request to the `open` callback given by the caller.
 * Each binding also carries a check that returns a reason while the command can't be used, or
 * nothing when it can.
 */
#include "TolmoCompose/ComposeCommands.h"

namespace tolmo::ComposeCommands {
namespace {

AppCommand command(const CommandID& id, std::string verb, std::vector<std::string> spellings,
                   std::string title) {
    return AppCommand{id, std::move(verb), std::nullopt, std::move(spellings), {}, std::move(title), {}};
}

// Shared by the three commands that act on the chosen message. The lambdas hold the viewer by
// shared_ptr, so it lives as long as the bindings do.
CommandBinding answering(const CommandID& id, std::string verb, std::vector<std::string> spellings,
                         std::string title, ReplyDraft::Kind kind, const std::shared_ptr<MailViewer>& viewer,
                         const Open& open) {
    CommandBinding::Options options;
    // Asked anew on each call, so the answer follows the selection instead of the state when the
    // binding was built.
    options.unavailableReason = [viewer]() -> std::optional<std::string> {
        if (!viewer->selectedMessage())
            return "No message is chosen.";
        return std::nullopt;
    };
    return CommandBinding(
        command(id, std::move(verb), std::move(spellings), std::move(title)),
        [viewer, open, kind](const CommandArguments&) {
            // The selection is read when the command runs, so the request is for the message
            // chosen at that moment.
            open(ComposeRequest(kind, viewer->selectedMessageID()));
        },
        std::move(options));
}

} // namespace

// The set is built on the first call and lives until the program ends, so the reference stays
// valid. Neither of its commands gets a binding from bindings().
const std::unordered_set<CommandID>& composerCommands() {
    static const std::unordered_set<CommandID> commands{send, attach};
    return commands;
}

std::vector<CommandBinding> bindings(std::shared_ptr<MailLibrary> library, std::shared_ptr<MailViewer> viewer,
                                     Open open) {
    CommandBinding::Options composeOptions;
    // Needs an account but no chosen message, unlike the answering commands, which check the
    // selection alone.
    composeOptions.unavailableReason = [library]() -> std::optional<std::string> {
        if (library->accounts().empty())
            return "Add an account first.";
        return std::nullopt;
    };
    std::vector<CommandBinding> result;
    // A new message has no source message, hence the nullopt in its request.
    result.emplace_back(
        command(compose, "compose", {"new", "write", "n"}, "New message"),
        [open](const CommandArguments&) { open(ComposeRequest(ReplyDraft::Kind::newMessage, std::nullopt)); },
        std::move(composeOptions));
    result.push_back(
        answering(reply, "reply", {}, "Reply to the sender", ReplyDraft::Kind::reply, viewer, open));
    result.push_back(answering(replyAll, "reply all", {"replyall"}, "Reply to everyone",
                               ReplyDraft::Kind::replyAll, viewer, open));
    result.push_back(
        answering(forward, "forward", {}, "Forward the message", ReplyDraft::Kind::forward, viewer, open));
    return result;
}

} // namespace tolmo::ComposeCommands
