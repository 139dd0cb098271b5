// The mail window's command table over the real library, store and viewer.

#include "TolmoMail/Commands/MailCommands.h"
#include "ViewerFixture.h"

using namespace tolmo;
using namespace tolmo::testing;

namespace {

using Reasons = std::vector<std::optional<std::string>>;

// Holds the command table over the fixture's own library, viewer and toasts, with helpers that
// read the whole table or run one command from it. A test acts through a command and then looks at
// the viewer, the current toast or the mailShown count.
struct MailCommandsTest : ViewerFixture {
    int mailShown = 0;
    // Members are initialised after the base class, so library, viewer and toasts exist by now.
    // The callback captures this and counts how often a command asks for the mail to be shown.
    std::vector<CommandBinding> bindings =
        MailCommands::bindings(library, viewer, toasts, [this] { ++mailShown; });

    // The reference points into bindings and stays valid as long as that vector is not changed.
    const CommandBinding& binding(const CommandID& id) const {
        for (const auto& each : bindings)
            if (each.command.id == id)
                return each;
        // An id missing from the table ends the test with that id as the message.
        throw std::out_of_range(id.rawValue);
    }
    // One entry for each command in table order, nullopt where it can run. Expected lists are
    // matched by position.
    Reasons reasons() const {
        Reasons out;
        for (const auto& each : bindings)
            out.push_back(each.unavailableReason());
        return out;
    }
    // Fitting is a separate question from being able to run: with nothing chosen, message.delete
    // still fits although it has a reason not to run.
    std::vector<std::string> fitting() const {
        std::vector<std::string> out;
        for (const auto& each : bindings)
            if (each.fits())
                out.push_back(each.command.id.rawValue);
        return out;
    }
    // Puts the value under the command's first parameter. Without a value the arguments stay
    // empty, which is how the tests reach the "Name the folder" answers and run commands that take
    // no parameter.
    void runWith(const CommandID& id, std::optional<CommandValue> value = std::nullopt) {
        const auto& command = binding(id);
        CommandArguments arguments;
        if (value)
            arguments.values[command.command.parameters.at(0)] = {*value};
        command.run(arguments);
    }
    // Flattens each suggestion to "text reference detail", with "-" for a part that is absent, so
    // one string comparison covers all three.
    std::vector<std::string> valueTexts(const CommandID& id, std::string_view typed) const {
        std::vector<std::string> out;
        const auto& command = binding(id);
        for (const auto& value : command.values(command.command.parameters.at(0), typed))
            out.push_back(value.text + " " + value.reference.value_or("-") + " " +
                          value.detail.value_or("-"));
        return out;
    }
    // Writes the raw mail by hand: header lines end in CRLF and an empty line parts them from the
    // body. The type lets a test send HTML, which is needed for remote pictures.
    void addMessage(const std::string& subject, const std::string& date, const std::string& body,
                    const std::string& type = "text/plain") {
        server->addMessage("INBOX", {toBytes("Subject: " + subject + "\r\nDate: " + date +
                                             "\r\nContent-Type: " + type + "\r\n\r\n" + body + "\r\n"),
                                     {},
                                     now});
    }
};

// The order matters beyond display, since the lists of reasons below are read by position; index
// 11, for one, is move.undo.
TEST_F(MailCommandsTest, TheTableNamesFourteenCommandsInItsOrder) {
    std::vector<std::string> ids, titles;
    for (const auto& each : bindings) {
        ids.push_back(each.command.id.rawValue);
        // Marks the commands that are reached by keys alone, so that the title list checks their
        // reach as well.
        titles.push_back(each.command.head() + ": " + each.command.title +
                         (each.reach == CommandBinding::Reach::keysOnly ? " (keys only)" : ""));
    }
    EXPECT_EQ(ids, (std::vector<std::string>{
                       "mail.get", "folder.open", "folder.rebuild", "message.load", "message.read",
                       "message.unread", "message.flag", "message.unflag", "message.delete",
                       "message.archive", "message.move", "move.undo", "message.next", "message.previous"}));
    EXPECT_EQ(
        titles,
        (std::vector<std::string>{
            "get mail: Get new mail", "open folder: Go to folder", "rebuild folder: Rebuild folder",
            "load images: Load remote content", "mark read: Mark as read", "mark unread: Mark as unread",
            "flag: Flag the message", "unflag: Remove the flag", "delete: Move to Trash", "archive: Archive",
            "move: Move to folder", "undo: Undo the last move", "next: Choose the next message (keys only)",
            "previous: Choose the previous message (keys only)"}));
    const auto& move = binding(MailCommands::moveMessage).command;
    EXPECT_EQ(move.spellings, (std::vector<std::string>{"file", "m"}));
    EXPECT_EQ(move.parameters.at(0).keyword, "to");
    EXPECT_EQ(move.parameters.at(0).title, "The folder to move to");
    // Greedy is what lets a folder name with spaces, such as "All Mail", be taken as one value.
    EXPECT_TRUE(move.parameters.at(0).isGreedy);
    EXPECT_EQ(binding(MailCommands::openFolder).command.shorthands, (std::vector<std::string>{"g", "go"}));
}

TEST_F(MailCommandsTest, EveryCommandSaysWhyItCannotRunNow) {
    const std::string noAccount = "Add an account first.", noMessage = "No message is chosen.",
                      nothingRemote = "The message on show loads nothing remote.",
                      nothingToUndo = "There is nothing to undo.", emptyList = "The list has no messages.";
    // Stands for "no reason", so that each row below reads as a list of what can run.
    const std::nullopt_t can = std::nullopt;
    struct State {
        const char* name;
        std::function<void()> reach;
        Reasons reasons;
    };
    // The rows build on each other: each step starts from what the one before left behind, so they
    // can't be reordered or run alone. The lambdas run in the loop below, not while the array is
    // built.
    const State states[] = {
        {"no account yet",
         [&] { startAndSettle(); },
         {noAccount, noAccount, noAccount, nothingRemote, noMessage, noMessage, noMessage, noMessage,
          noMessage, noMessage, noMessage, nothingToUndo, emptyList, emptyList}},
        {"an account with only an inbox, nothing chosen",
         [&] {
             const std::int64_t id = addAccount();
             addServerFolder("INBOX", 7, FolderRole::inbox);
             // The picture on another host is what later gives "Load remote content" something to
             // load; the plain message never does.
             addMessage("Pictures", "2 Mar 2026 11:00:00 +0000", "<img src=\"https://e.x/a.png\">",
                        "text/html");
             addMessage("Plain", "2 Mar 2026 10:00:00 +0000", "Hi.");
             // Waits for the account to be among the stored ones before syncAll, whose result
             // listed(2) then waits for.
             runUntil([&] { return library->storedAccounts().size() == 1; });
             run(library->syncAll());
             startAndSettle();
             viewer->chooseAccount(AccountScope::account(id));
             listed(2);
         },
         {can, can, can, nothingRemote, noMessage, noMessage, noMessage, noMessage, noMessage, noMessage,
          noMessage, nothingToUndo, can, can}},
        {"a message on show with nowhere to delete or archive it to",
         [&] {
             // The account has only an inbox so far, so delete and archive give reasons about
             // missing folders rather than about the choice.
             select("Plain");
             shown("Plain");
         },
         {can, can, can, nothingRemote, can, can, can, can, "The account has no Trash.",
          "The account has no archive.", can, nothingToUndo, can, can}},
        {"a message with remote pictures, the account now with a Trash and an All Mail",
         [&] {
             addServerFolder("Trash", 8, FolderRole::trash);
             addServerFolder("All Mail", 9, FolderRole::allMail);
             run(library->syncAll());
             // The sync can end before the viewer has taken in the new folders, so wait until it
             // names a place for deleted mail.
             runUntil([&] { return viewer->destination(MailActions::Destination::deletion).has_value(); });
             select("Pictures");
             shown("Pictures");
         },
         {can, can, can, can, can, can, can, can, can, can, can, nothingToUndo, can, can}},
        {"its pictures allowed",
         [&] { viewer->loadRemoteContent(); },
         {can, can, can, nothingRemote, can, can, can, can, can, can, can, nothingToUndo, can, can}},
        {"a move made, its neighbour on show again",
         [&] {
             // Archiving the chosen message moves the choice to "Pictures". Its remote content was
             // allowed one step earlier, yet the command can run again: the permission did not
             // outlast that showing.
             select("Plain");
             viewer->archive();
             toasted("Message archived.");
             shown("Pictures");
         },
         {can, can, can, can, can, can, can, can, can, can, can, can, can, can}},
    };
    for (const auto& [name, reach, expected] : states) {
        SCOPED_TRACE(name);
        reach();
        EXPECT_EQ(reasons(), expected);
    }
    EXPECT_EQ(viewer->destination(MailActions::Destination::archive)->name, "All Mail")
        << "an archive goes to All Mail when there is no Archive";
    // Goes through the viewer's list and not the command, to show that the table's reason follows
    // the list itself.
    viewer->undoList().undo();
    toasted("Message put back.");
    // The single move has been taken back, so the undo command is refused again.
    EXPECT_EQ(reasons().at(11), nothingToUndo);
}

TEST_F(MailCommandsTest, AFlagCommandFitsOnlyWhileItWouldChangeTheFlag) {
    accountOnShow(1);
    // Commands whose fit does not depend on the state of the message; the four flag commands are
    // left to each check.
    const std::vector<std::string> always = {
        "mail.get",        "folder.open",  "folder.rebuild", "message.load", "message.delete",
        "message.archive", "message.move", "move.undo",      "message.next", "message.previous"};
    // Walks the table rather than joining the two lists, so the expected ids come out in table
    // order, as fitting() gives them.
    auto with = [&](std::vector<std::string> fitting) {
        std::vector<std::string> out;
        for (const auto& each : bindings)
            if (std::find(always.begin(), always.end(), each.command.id.rawValue) != always.end() ||
                std::find(fitting.begin(), fitting.end(), each.command.id.rawValue) != fitting.end())
                out.push_back(each.command.id.rawValue);
        return out;
    };
    EXPECT_EQ(fitting(), with({})) << "nothing chosen";
    select("Message 1");
    EXPECT_EQ(fitting(), with({"message.read", "message.flag"})) << "unread and unflagged";
    shown("Message 1");
    // Showing the message marks it read, but not at once; the next check needs that change in
    // place.
    runUntil([&] { return viewer->selectedMessage()->placement.isSeen; });
    EXPECT_EQ(fitting(), with({"message.unread", "message.flag"}));
    // No waiting between this and the check: the new flag has to show in the viewer right after
    // the command.
    binding(MailCommands::flag).run({});
    EXPECT_EQ(fitting(), with({"message.unread", "message.unflag"})) << "at once";
}

// A folder is found by the reference its suggestion carries, not by the text typed. The name is
// used for the toast alone, so even an exact "Work" is refused when its reference is not a number.
TEST_F(MailCommandsTest, FoldersAreNamedByTheirSuggestionsOnly) {
    const std::int64_t id = accountOnShow(0);
    const std::string work = std::to_string(folderID(id, "Work"));
    EXPECT_EQ(valueTexts(MailCommands::openFolder, "w"),
              std::vector<std::string>{"Work " + work + " me@x.org"});
    EXPECT_EQ(valueTexts(MailCommands::moveMessage, "").size(), 4u) << "every selectable folder";

    runWith(MailCommands::openFolder);
    EXPECT_EQ(toast(), "Name the folder to open.");
    // "Wor" would be a prefix of a real folder, but it has no reference and so opens nothing.
    runWith(MailCommands::openFolder, CommandValue{"Wor", std::nullopt, std::nullopt});
    EXPECT_EQ(toast(), "No folder is called \"Wor\".");
    runWith(MailCommands::openFolder, CommandValue{"Work", "12x", std::nullopt});
    EXPECT_EQ(toast(), "No folder is called \"Work\".") << "a reference that is not a whole number";
    // Three refused runs must not have brought the mail to the front.
    EXPECT_EQ(mailShown, 0);
    // The first value taken from folderValue itself, so it has a usable reference and the command
    // goes through.
    runWith(MailCommands::openFolder, *MailCommands::folderValue(folderAt(id, "Work"), *library));
    EXPECT_EQ(mailShown, 1);
    EXPECT_EQ(viewer->scope(), MailListScope::folder(folderID(id, "Work")));

    runWith(MailCommands::moveMessage);
    EXPECT_EQ(toast(), "Name the folder to move to.");

    viewer->setScope(MailListScope::unified(FolderRole::inbox));
    runWith(MailCommands::rebuildFolder);
    EXPECT_EQ(toast(), "Name the folder to rebuild.") << "a unified list names no folder";
    // With one folder in scope the rebuild needs no argument and takes that folder.
    viewer->setScope(MailListScope::folder(folderID(id, "Work")));
    runWith(MailCommands::rebuildFolder);
    EXPECT_EQ(toast(), "Rebuilding Work...");
    toasted("Work rebuilt.");

    // A folder the library does not know is "the folder" in every toast; one the store lacks too was not
    // rebuilt, and says so.
    runWith(MailCommands::rebuildFolder, CommandValue{"Gone", "999999", std::nullopt});
    EXPECT_EQ(toast(), "Rebuilding the folder...");
    // The rebuild goes on after the command returns; its toast counts as running until the outcome
    // is known.
    runUntil([&] { return !toasts->current()->isRunning(); });
    EXPECT_EQ(toast(), "Couldn't rebuild the folder.");
}

TEST_F(MailCommandsTest, GettingNewMailShowsItsWorkUntilTheSyncEnds) {
    accountOnShow(1);
    // Added on the server after the account is on show, so only a new sync can bring the second
    // message into the list.
    addDatedMessage("INBOX", 2);
    runWith(MailCommands::getNewMail);
    EXPECT_EQ(toast(), "Getting new mail...");
    EXPECT_TRUE(toasts->current()->isRunning());
    // Success leaves no message behind: the toast simply goes away when the sync ends.
    runUntil([&] { return !toasts->current(); });
    listed(2);
}

} // namespace
