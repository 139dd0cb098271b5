/*
 * Builds the mail window's command table, where a binding joins a command's wording to a closure
 * that acts on the viewer or the library and to closures that say whether it can run. Folders
 * travel through it as text: folderValue writes the row id in decimal into a CommandValue, and
 * folderID reads it back when the command runs. Opening, rebuilding and moving all resolve their
 * argument through folder(), which shows a toast when it gets no id. Getting mail and rebuilding
 * show a busy toast first, then start a task on the main queue whose coroutine ends that toast.
 */
#include "TolmoMail/Commands/MailCommands.h"

#include "TolmoCommon/Log.h"
#include "TolmoMIME/UnicodeText.h"
#include "TolmoPlatform/MainQueue.h"
#include "TolmoPlatform/Task.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace asio = boost::asio;

namespace tolmo::MailCommands {

namespace {

// Built on first use, so it does not depend on the order in which other files' globals are
// initialised.
const Log& logger() {
    static const Log log{"MailCommands"};
    return log;
}

using Reason = std::optional<std::string>;

const std::string noAccount = "Add an account first.";
const std::string noMessage = "No message is chosen.";

// Opening and rebuilding pass no keyword; only the move passes one, "to".
CommandParameter folderParameter(std::optional<std::string> keyword, std::string title) {
    return {std::move(keyword), std::move(title), CommandParameter::Kind::choice(false), true};
}
// The same object goes into the command's parameter list and back into arguments.first() when the
// handler runs, so the two cannot drift apart.
const CommandParameter& folderToOpen() {
    static const CommandParameter parameter = folderParameter(std::nullopt, "The folder to open");
    return parameter;
}
const CommandParameter& folderToRebuild() {
    static const CommandParameter parameter = folderParameter(std::nullopt, "The folder to rebuild");
    return parameter;
}
const CommandParameter& folderToMoveTo() {
    static const CommandParameter parameter = folderParameter("to", "The folder to move to");
    return parameter;
}

// The verb and the title share a type, and so do the spellings and the shorthands, so swapping two
// of them here or in a call would still compile.
AppCommand command(const CommandID& id, std::string verb, std::optional<CommandObject> object,
                   std::vector<std::string> spellings, std::vector<std::string> shorthands, std::string title,
                   std::vector<CommandParameter> parameters = {}) {
    return {id,
            std::move(verb),
            std::move(object),
            std::move(spellings),
            std::move(shorthands),
            std::move(title),
            std::move(parameters)};
}

// Built once and then returned by reference, unlike the commands that bindings() makes anew on
// each call.
const AppCommand& nextCommand() {
    static const AppCommand made =
        command(nextMessage, "next", std::nullopt, {}, {}, "Choose the next message");
    return made;
}
const AppCommand& previousCommand() {
    static const AppCommand made =
        command(previousMessage, "previous", std::nullopt, {}, {}, "Choose the previous message");
    return made;
}

// Values come in account order, then in sidebar order, with no merging: an Inbox in two accounts
// gives two values, told apart by reference and address.
std::vector<CommandValue> folderValues(const MailLibrary& library, std::string_view prefix) {
    std::vector<CommandValue> values;
    for (const auto& account : library.accounts()) {
        // The sidebar is looked up by account id, so an account without one has no folders to
        // offer.
        if (!account.id)
            continue;
        for (const auto& summary : library.sidebarFolders(*account.id)) {
            // Only the folder's name is lowered here, so the prefix must arrive in lower case:
            // "Archive" matches "arc" but not "Arc". An empty prefix matches every name.
            if (!UnicodeText::lowercased(summary.folder.name).starts_with(prefix))
                continue;
            if (auto value = folderValue(summary.folder, library))
                values.push_back(std::move(*value));
        }
    }
    return values;
}

// A decimal 64-bit integer, whole: an optional sign, then digits only.
std::optional<std::int64_t> folderID(std::string_view reference) {
    std::string_view digits = reference;
    const bool negative = digits.starts_with('-');
    // At most one sign is taken off, so "--5" leaves "-5", which the digit test then refuses.
    if (negative || digits.starts_with('+'))
        digits.remove_prefix(1);
    // A lone sign leaves nothing and is refused here, as is text with a blank or a letter in it.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    // Read as its magnitude so that the most negative value fits too.
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    // Digits alone can still be too many: from_chars reports an error once the number passes 64
    // unsigned bits.
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    const std::uint64_t largest = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    // The negative side reaches one further: 9223372036854775808 is accepted after a minus sign
    // and refused without one.
    if (magnitude > largest + (negative ? 1 : 0))
        return std::nullopt;
    // Negates in unsigned arithmetic, where wrapping is defined: 5 becomes 2^64 - 5, which
    // converts to -5. Negating a signed value instead would overflow for the most negative id.
    return negative ? std::int64_t(~magnitude + 1) : std::int64_t(magnitude);
}

// The folder id a value names; a toast says why when it names none. Folders are never looked up by name.
std::optional<std::int64_t> folder(const std::optional<CommandValue>& value, const std::string& verb,
                                   Toasts& toasts) {
    // The verb completes the sentence, so "move to" reads "Name the folder to move to."
    if (!value) {
        toasts.show("Name the folder to " + verb + ".");
        return std::nullopt;
    }
    // A value without a reference, or with one that folderID cannot read whole, falls through to
    // the toast that quotes its text. Whether a folder with that id exists is not checked here.
    if (value->reference)
        if (auto id = folderID(*value->reference))
            return id;
    toasts.show("No folder is called \"" + value->text + "\".");
    return std::nullopt;
}

// Parameters are taken by value, so the coroutine's own frame keeps the library, the toasts and
// the name alive while it is suspended.
asio::awaitable<void> rebuilding(std::shared_ptr<MailLibrary> library, std::shared_ptr<Toasts> toasts,
                                 std::int64_t folderID, std::string name, Toasts::BusyHandle busy) {
    std::optional<std::string> failure;
    std::string typeName;
    try {
        co_await library->rebuild(folderID);
    } catch (const std::exception& error) {
        // The error is kept rather than reported here, so that busy.end() runs ahead of the toast
        // for success and failure alike.
        failure = error.what();
        typeName = errorTypeName(error);
    }
    busy.end();
    if (!failure) {
        toasts->show(name + " rebuilt.");
        co_return;
    }
    toasts->show("Couldn't rebuild " + name + ".");
    // The toast names only the folder; the cause goes to the log, with the error's text marked
    // private.
    logger().error({"rebuilding folder ", logPublic(folderID), " failed: ", logPublic(typeName), " ",
                    logPrivate(*failure)});
}

// The sync's failures show in the accounts' health; the busy toast ends however the sync does.
asio::awaitable<void> gettingMail(std::shared_ptr<MailLibrary> library, Toasts::BusyHandle busy) {
    try {
        co_await library->syncAll();
    } catch (...) {
        // Catching everything lets a cancellation or an exception outside std::exception end the
        // toast too, before it travels on to the task.
        busy.end();
        throw;
    }
    busy.end();
}

void rebuild(std::int64_t folderID, const std::shared_ptr<MailLibrary>& library,
             const std::shared_ptr<Toasts>& toasts) {
    const auto folder = library->folder(folderID);
    // The name is read once, before the work starts, and serves both the busy toast and the
    // closing one. A folder the library does not find is called "the folder", and the rebuild
    // still starts.
    std::string name = folder ? folder->name : "the folder";
    Toasts::BusyHandle busy = toasts->busy("Rebuilding " + name + "...");
    // The lambda is not a coroutine itself: it hands its captures to rebuilding() as arguments,
    // which copies them into its frame, so the work does not depend on the lambda staying alive.
    Task<void>::start(MainQueue::shared()->executor(), [library, toasts, folderID, name, busy] {
        return rebuilding(library, toasts, folderID, name, busy);
    });
}

} // namespace

std::optional<CommandValue> folderValue(const FolderRecord& folder, const MailLibrary& library) {
    return folderValue(folder, library.accounts());
}

std::optional<CommandValue> folderValue(const FolderRecord& folder,
                                        const std::vector<AccountRecord>& accounts) {
    // The id becomes the value's reference, the only part folder() resolves; without it the value
    // could be shown but never opened.
    if (!folder.id)
        return std::nullopt;
    const auto account = std::find_if(accounts.begin(), accounts.end(),
                                      [&](const AccountRecord& each) { return each.id == folder.accountID; });
    // Row id 42 is written as "42", which folderID turns back into 42.
    return CommandValue{folder.name, std::to_string(*folder.id),
                        account != accounts.end() ? std::optional(account->address) : std::nullopt};
}

std::vector<CommandBinding> bindings(std::shared_ptr<MailLibrary> library, std::shared_ptr<MailViewer> viewer,
                                     std::shared_ptr<Toasts> toasts, std::function<void()> showMail) {
    using Options = CommandBinding::Options;
    // An empty Reason means the command can run. The reasons are closures, so they read the
    // library and the viewer when called, not when the table is built.
    const auto noAccountYet = [library]() -> Reason {
        return library->accounts().empty() ? Reason(noAccount) : std::nullopt;
    };
    const auto nothingChosen = [viewer]() -> Reason {
        return viewer->selectedMessage() ? std::nullopt : Reason(noMessage);
    };
    const auto emptyList = [viewer]() -> Reason {
        return viewer->messages().empty() ? Reason("The list has no messages.") : std::nullopt;
    };
    // The parameter is ignored because opening, rebuilding and moving offer the same folders.
    const auto folders = [library](const CommandParameter&, std::string_view typed) {
        return folderValues(*library, typed);
    };
    // Fits while the selected message's flag is not yet what the command makes it.
    const auto flagFits = [viewer](bool seenFlag, bool becomes) {
        return [viewer, seenFlag, becomes] {
            // For flagFits(true, true), mark read, an unseen message fits (false != true) and a
            // seen one does not. With no message selected nothing fits.
            const auto entry = viewer->selectedMessage();
            return entry && (seenFlag ? entry->placement.isSeen : entry->placement.isFlagged) != becomes;
        };
    };
    const auto destinationReason = [viewer, nothingChosen](MailActions::Destination destination,
                                                           std::string missing) {
        return [viewer, nothingChosen, destination, missing]() -> Reason {
            // The selection is tested first, so without a message the user reads that none is
            // chosen, not that the account lacks a folder.
            if (auto reason = nothingChosen())
                return reason;
            return viewer->destination(destination) ? std::nullopt : Reason(missing);
        };
    };

    std::vector<CommandBinding> made;
    made.emplace_back(
        command(getNewMail, "get", CommandObject{"mail", "New mail"}, {"fetch", "sync", "refresh"}, {},
                "Get new mail"),
        [library, toasts](const CommandArguments&) {
            // The toast is up before the task starts, and the copy of the handle passed to
            // gettingMail ends it.
            Toasts::BusyHandle busy = toasts->busy("Getting new mail...");
            Task<void>::start(MainQueue::shared()->executor(),
                              [library, busy] { return gettingMail(library, busy); });
        },
        Options{.unavailableReason = noAccountYet});
    made.emplace_back(
        command(openFolder, "open", CommandObject{"folder", "A folder"}, {}, {"g", "go"}, "Go to folder",
                {folderToOpen()}),
        [viewer, toasts, showMail](const CommandArguments& arguments) {
            const auto id = folder(arguments.first(folderToOpen()), "open", *toasts);
            // folder() has already shown its toast. Leaving before showMail() keeps the user on
            // the present screen when the folder cannot be resolved.
            if (!id)
                return;
            showMail();
            viewer->setScope(MailListScope::folder(*id));
        },
        Options{.unavailableReason = noAccountYet, .values = folders});
    made.emplace_back(
        command(rebuildFolder, "rebuild", CommandObject{"folder", "A folder"}, {}, {}, "Rebuild folder",
                {folderToRebuild()}),
        [library, viewer, toasts](const CommandArguments& arguments) {
            const auto value = arguments.first(folderToRebuild());
            const auto shown = viewer->scope() ? viewer->scope()->folderID() : std::nullopt;
            // The folder on show stands in only when no value was given. A value that cannot be
            // resolved gets its toast instead, so a mistyped name never rebuilds the folder on
            // show.
            if (!value && shown) {
                rebuild(*shown, library, toasts);
                return;
            }
            if (const auto id = folder(value, "rebuild", *toasts))
                rebuild(*id, library, toasts);
        },
        Options{.unavailableReason = noAccountYet, .values = folders});
    made.emplace_back(
        command(loadRemoteContent, "load",
                CommandObject{"images", "The remote pictures of the message on show"}, {}, {},
                "Load remote content"),
        [viewer](const CommandArguments&) { viewer->loadRemoteContent(); },
        Options{.unavailableReason = [viewer]() -> Reason {
            return viewer->canLoadRemoteContent() ? std::nullopt
                                                  : Reason("The message on show loads nothing remote.");
        }});
    // This and the next binding ask for opposite values of the seen flag, so exactly one of them
    // fits a chosen message. The flag and unflag pair works the same way.
    made.emplace_back(
        command(markRead, "mark read", std::nullopt, {"read"}, {}, "Mark as read"),
        [viewer](const CommandArguments&) { viewer->setRead(true); },
        Options{.unavailableReason = nothingChosen, .fits = flagFits(true, true)});
    made.emplace_back(
        command(markUnread, "mark unread", std::nullopt, {"unread"}, {}, "Mark as unread"),
        [viewer](const CommandArguments&) { viewer->setRead(false); },
        Options{.unavailableReason = nothingChosen, .fits = flagFits(true, false)});
    made.emplace_back(
        command(flag, "flag", std::nullopt, {}, {}, "Flag the message"),
        [viewer](const CommandArguments&) { viewer->setFlagged(true); },
        Options{.unavailableReason = nothingChosen, .fits = flagFits(false, true)});
    made.emplace_back(
        command(unflag, "unflag", std::nullopt, {}, {}, "Remove the flag"),
        [viewer](const CommandArguments&) { viewer->setFlagged(false); },
        Options{.unavailableReason = nothingChosen, .fits = flagFits(false, false)});
    // Needs a chosen message as well as a deletion folder, which the viewer is asked for each time
    // the reason is read.
    made.emplace_back(
        command(deleteMessage, "delete", std::nullopt, {}, {}, "Move to Trash"),
        [viewer](const CommandArguments&) { viewer->deleteMessage(); },
        Options{.unavailableReason =
                    destinationReason(MailActions::Destination::deletion, "The account has no Trash.")});
    made.emplace_back(
        command(archiveMessage, "archive", std::nullopt, {}, {}, "Archive"),
        [viewer](const CommandArguments&) { viewer->archive(); },
        Options{.unavailableReason =
                    destinationReason(MailActions::Destination::archive, "The account has no archive.")});
    made.emplace_back(
        command(moveMessage, "move", std::nullopt, {"file", "m"}, {}, "Move to folder", {folderToMoveTo()}),
        [viewer, toasts](const CommandArguments& arguments) {
            // The values are not filtered by the message's present folder, so that folder can be
            // offered too.
            if (const auto id = folder(arguments.first(folderToMoveTo()), "move to", *toasts))
                viewer->move(*id);
        },
        Options{.unavailableReason = nothingChosen, .values = folders});
    made.emplace_back(
        command(undoMove, "undo", std::nullopt, {"back"}, {}, "Undo the last move"),
        [viewer](const CommandArguments&) { viewer->undoList().undo(); },
        Options{.unavailableReason = [viewer]() -> Reason {
            return viewer->undoList().canUndo() ? std::nullopt : Reason("There is nothing to undo.");
        }});
    // Availability rests on the list, not on the selection, so the command can run while no
    // message is chosen.
    made.emplace_back(
        nextCommand(), [viewer](const CommandArguments&) { viewer->chooseAdjacentMessage(1); },
        Options{.reach = CommandBinding::Reach::keysOnly, .unavailableReason = emptyList});
    made.emplace_back(
        previousCommand(), [viewer](const CommandArguments&) { viewer->chooseAdjacentMessage(-1); },
        Options{.reach = CommandBinding::Reach::keysOnly, .unavailableReason = emptyList});
    return made;
}

} // namespace tolmo::MailCommands
