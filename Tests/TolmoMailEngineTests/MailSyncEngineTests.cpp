/*
 * Runs a MailSyncEngine against an in-memory mail server and checks which folders a pass opens,
 * what the store then holds and what is logged. A test fills the server, drives the engine's
 * coroutine to its end through run(), and compares the recorded server calls with the stored UIDs.
 * Passes share one server object, so the folder selected last stays selected into the next pass,
 * which is why Work keeps turning up among the opened folders. clearCalls() goes before the step
 * under test, because the counts otherwise include earlier passes. FetchBodyTest starts one step
 * later, with a message synced but its body still lacking.
 */
#include "EngineFixture.h"
#include "TolmoIMAP/Connection/IMAPErrors.h"
#include "TolmoMIME/MIMEMessage.h"
#include "TolmoMail/Engine/MailSyncEngine.h"
#include "TolmoPlatform/Cancellation.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace tolmo::testing {
namespace {

using imap::IMAPConnectionFailure;
using imap::IMAPSessionError;
using std::chrono::year;

// Tests may replace `engine` to play a new run of the program: the account, the store and the
// server stay as they were, and only what the engine itself remembers is lost.
struct MailSyncEngineTest : EngineFixture {
    std::int64_t accountID = addAccount();
    // The lookup gives the same server for whatever account is asked about. The time is read
    // through a lambda as well, so an engine already made sees a later change of `now`.
    std::shared_ptr<MailSyncEngine> engine = std::make_shared<MailSyncEngine>(
        context.get_executor(), store, [this](const AccountRecord&) { return server; }, depth,
        [this] { return now; });
    const std::chrono::system_clock::time_point recently = utc(year(2026) / 3 / 1, 9h);

    void sync() { run(engine->sync(account(accountID))); }
    std::vector<std::string> engineLines() const { return logged("MailSyncEngine"); }
    // Searches from the newest line backwards, so after several passes it gives the count of the
    // last one that logged any. With no such line the result is empty, which fails a comparison
    // instead of crashing.
    std::string summary() const {
        auto lines = engineLines();
        auto found = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& line) {
            return line.find(" folders unchanged") != std::string::npos;
        });
        return found == lines.rend() ? "" : *found;
    }
    // Reads the id from the store, not from the server, so the folder must have been stored by an
    // earlier pass: an unknown path would dereference an empty optional.
    std::int64_t folderID(const std::string& path) { return *folderAt(accountID, path)->id; }
    // The usual account: an inbox, a sent folder, two plain folders and one that cannot be selected.
    void addUsualFolders() {
        // The folders are added out of order on purpose for the order checks: Work comes before
        // the inbox, and Archive 10 before Archive 9. The messages get UIDs 1 and 2 in INBOX and 1
        // in Work.
        addServerFolder("Work");
        addServerFolder("INBOX", 7, FolderRole::inbox);
        addServerFolder("Sent", 7, FolderRole::sent);
        addServerFolder("Archive 10");
        addServerFolder("Archive 9");
        // The unselectable folder is stored like the others but not opened, so tests expect six
        // stored folders and summaries that speak of five.
        server->addFolder({"Lists", "Lists", "/", std::nullopt, false}, 1);
        addServerMessage("INBOX", "hello", recently);
        addServerMessage("INBOX", "again", recently);
        addServerMessage("Work", "report", recently);
    }
};

// The record was not saved and so has no id to file folders under; the pass must end before the
// server is asked for anything.
TEST_F(MailSyncEngineTest, AnAccountWithoutIdIsNotSynced) {
    run(engine->sync(AccountRecord::gmail("new@x.org", 0)));
    EXPECT_TRUE(server->calls().empty());
}

TEST_F(MailSyncEngineTest, TheFirstPassOpensEveryFolderInRoleOrderAndLaterPassesLeaveUnchangedOnesShut) {
    addUsualFolders();
    sync();

    // Folders with a role come first, the inbox ahead of the sent folder, then the plain ones by
    // name. Numbers in names compare by value, so Archive 9 precedes Archive 10, where a plain
    // character comparison would put "10" first.
    EXPECT_EQ(pathsAsked(Operation::examine),
              (std::vector<std::string>{"INBOX", "Sent", "Archive 9", "Archive 10", "Work"}));
    EXPECT_EQ(heldUIDs(folderID("INBOX")), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(summary(), "0 of 5 folders unchanged and not opened, MODSEQ perFolder");
    auto lines = engineLines();
    // Paths are logged as <private>, so a line cannot be tied to its folder; the tests count equal
    // lines instead.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "folder <private>: neverSynced"), 5);

    server->clearCalls();
    sync();
    // The connection still has Work selected, so its status is not answered and it is opened again.
    EXPECT_EQ(server->count(Operation::statuses), 1);
    EXPECT_EQ(pathsAsked(Operation::examine), (std::vector<std::string>{"Work"}));
    EXPECT_EQ(summary(), "4 of 5 folders unchanged and not opened, MODSEQ perFolder");
    lines = engineLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "folder <private>: notAnswered"), 1);
    // Tells a skipped folder from one that was found unchanged but opened anyway. The four skipped
    // here must not leave this line, unlike in the test of a new run below.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "folder <private>: unchanged, opened all the same"), 0);

    server->clearCalls();
    addServerMessage("Sent", "sent", recently);
    sync();
    // Sent is opened because its status changed, Work because it is still selected and gets no
    // answer. The other three stay shut.
    EXPECT_EQ(pathsAsked(Operation::examine), (std::vector<std::string>{"Sent", "Work"}));
    EXPECT_EQ(heldUIDs(folderID("Sent")), (std::vector<std::int64_t>{1}));
}

TEST_F(MailSyncEngineTest, ANewRunOpensEveryFolderOnceEvenWhenUnchanged) {
    addUsualFolders();
    sync();
    // A second engine over the same store. The folders are stored as synced, so opening them again
    // shows that the permission to skip is earned within one engine and not read from the store.
    engine = std::make_shared<MailSyncEngine>(
        context.get_executor(), store, [this](const AccountRecord&) { return server; }, depth,
        [this] { return now; });
    server->clearCalls();
    sync();
    EXPECT_EQ(server->count(Operation::examine), 5);
    auto lines = engineLines();
    // Four and not five: Work is still selected on the shared server, so its status is not
    // answered and it cannot be found unchanged. It is opened for that reason, which makes up the
    // five.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "folder <private>: unchanged, opened all the same"), 4);
    EXPECT_EQ(summary(), "0 of 5 folders unchanged and not opened, MODSEQ perFolder");
}

TEST_F(MailSyncEngineTest, CallersDuringAPassJoinIt) {
    addUsualFolders();
    // The failing round shows that a joined caller gets the error of the pass it joined, and that
    // it does not start a pass of its own after the failure.
    for (bool failing : {false, true}) {
        SCOPED_TRACE(failing);
        server->clearCalls();
        if (failing)
            server->inject(Operation::statuses,
                           std::make_exception_ptr(IMAPSessionError::commandFailed("NO")));
        const AccountRecord stored = account(accountID);
        // Both calls are only queued here and neither runs until context.run(). The second
        // therefore arrives while the first pass is under way, which a run() for each call could
        // not bring about.
        auto first = boost::asio::co_spawn(context, engine->sync(stored), boost::asio::use_future);
        auto second = boost::asio::co_spawn(context, engine->sync(stored), boost::asio::use_future);
        // An io_context that has run out of work stays stopped, and run() would return at once
        // without this call.
        context.restart();
        context.run();
        EXPECT_EQ(server->count(Operation::listFolders), 1);
        EXPECT_EQ(server->count(Operation::statuses), 1);
        // The status request comes before the first folder is opened, so its failure leaves all
        // five shut.
        EXPECT_EQ(server->count(Operation::examine), failing ? 0 : 5);
        if (failing) {
            EXPECT_THROW(first.get(), IMAPSessionError);
            EXPECT_THROW(second.get(), IMAPSessionError);
        } else {
            EXPECT_NO_THROW(first.get());
            EXPECT_NO_THROW(second.get());
        }
    }
    server->clearCalls();
    sync();
    // The last pass joined had failed. Its end must clear it all the same, or later callers would
    // be handed the old error without a new listing.
    EXPECT_EQ(server->count(Operation::listFolders), 1) << "a new pass after the joined ones ended";
}

TEST_F(MailSyncEngineTest, AFlagChangeAloneOpensTheFolderUnderAnAccountWideModSeq) {
    addServerFolder("INBOX", 7, FolderRole::inbox);
    addServerFolder("Work");
    addServerMessage("INBOX", "hello", recently);
    sync();
    sync();
    server->clearCalls();
    // As IDLE would report it: only the flag moved, so UIDNEXT, the count and the unseen count stay; with
    // Work selected on the connection only one positive HIGHESTMODSEQ is answered.
    server->setFlags("INBOX", 1, {.isFlagged = true});

    run(engine->syncFolder(folderID("INBOX"), SyncSkipping::allowed));

    // Although one folder was requested, the status of a second is asked along with it. Work is
    // selected and stays unanswered, so the verdict must be reached from the inbox's value alone.
    EXPECT_EQ(pathsAsked(Operation::statuses), (std::vector<std::string>{"INBOX", "Work"}));
    EXPECT_EQ(engineLines().back(), "folder <private>: modSeq");
    EXPECT_EQ(run(store.storedFlags(folderID("INBOX")))[1], (MessageFlags{.isFlagged = true}));
}

TEST_F(MailSyncEngineTest, FoldersOnRequest) {
    addUsualFolders();
    sync();
    sync();
    const std::int64_t inbox = folderID("INBOX");

    // With skipping allowed the status is enough: INBOX is found unchanged and no folder is
    // opened.
    server->clearCalls();
    run(engine->syncFolder(inbox, SyncSkipping::allowed));
    EXPECT_EQ(server->count(Operation::examine), 0);
    EXPECT_EQ(engineLines().back(), "folder <private>: unchanged");

    server->clearCalls();
    // Refusing to skip does not do away with the status request. The verdict is still reached and
    // logged, but the folder is opened whatever it says.
    run(engine->syncFolder(inbox, SyncSkipping::refused));
    EXPECT_EQ(pathsAsked(Operation::statuses), (std::vector<std::string>{"INBOX"}));
    EXPECT_EQ(pathsAsked(Operation::examine), (std::vector<std::string>{"INBOX"}));
    EXPECT_EQ(engineLines().back(), "folder <private>: unchanged, opened all the same");

    server->clearCalls();
    // An id the store does not know and a folder that cannot be selected both end quietly, without
    // an error and without a call to the server, even when skipping is refused.
    run(engine->syncFolder(999, SyncSkipping::refused));
    run(engine->syncFolder(folderID("Lists"), SyncSkipping::refused));
    EXPECT_TRUE(server->calls().empty());
}

TEST_F(MailSyncEngineTest, AChangedCacheWindowOpensEveryFolderOnce) {
    addUsualFolders();
    sync();
    sync();
    // The order of the values matters: 6 and then 0 each change the window, so all five folders
    // are opened, while -1 after 0 does not. The one folder opened in that round is Work, whose
    // status is not answered while it is selected.
    for (std::int64_t months : {std::int64_t(6), std::int64_t(0), std::int64_t(-1)}) {
        SCOPED_TRACE(months);
        settings.set(months, SettingsKey::mailCacheMonths);
        server->clearCalls();
        sync();
        EXPECT_EQ(server->count(Operation::examine), months == -1 ? 1 : 5) << "0 and -1 are the same window";
    }
}

TEST_F(MailSyncEngineTest, WithoutModSeqsEveryFolderIsOpenedOnEveryPass) {
    // Without a MODSEQ a change of flags alone could leave the other status values as they were,
    // so equal values do not prove a folder unchanged and none is skipped.
    server->condStore = false;
    addUsualFolders();
    sync();
    server->clearCalls();
    sync();
    EXPECT_EQ(server->count(Operation::examine), 5);
    EXPECT_EQ(summary(), "0 of 5 folders unchanged and not opened, MODSEQ none");
}

TEST_F(MailSyncEngineTest, ADroppedConnectionFailsTheRestOfThePassAndTheNextPassConverges) {
    addUsualFolders();
    // The 2 makes the second opening fail. INBOX is opened first and gets through, and the failure
    // hits Sent.
    server->inject(Operation::examine, std::make_exception_ptr(IMAPConnectionFailure::broken("reset")), 2);

    // A broken connection ends the pass and reaches the caller, unlike a refusal of a single
    // folder, which the pass survives.
    EXPECT_THROW(sync(), IMAPConnectionFailure);

    EXPECT_EQ(heldUIDs(folderID("INBOX")), (std::vector<std::int64_t>{1, 2}));
    auto lines = engineLines();
    // Exactly one failure line: the folders after Sent are given up without each failing in turn
    // on the dead connection.
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "folder sync failed: <private> IMAPClientConnection.Failure <private>"),
              1);
    EXPECT_EQ(folder(folderID("Work")).syncedAt, std::nullopt);

    server->clearCalls();
    sync();
    EXPECT_EQ(heldUIDs(folderID("Work")), (std::vector<std::int64_t>{1}));
    // INBOX was finished before the drop and is skipped as unchanged. The other four are opened,
    // so the next pass picks up where this one broke off.
    EXPECT_EQ(pathsAsked(Operation::examine),
              (std::vector<std::string>{"Sent", "Archive 9", "Archive 10", "Work"}));
}

TEST_F(MailSyncEngineTest, ARefusedFolderFailsAloneAndIsOpenedAgainNextPass) {
    addUsualFolders();
    server->inject(Operation::examine,
                   std::make_exception_ptr(IMAPSessionError::commandFailed("NO [SERVERBUG]")), 2);

    // No exception is expected here: the server answered NO for Sent alone, so the pass goes on to
    // the archives and Work.
    sync();

    auto lines = engineLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "folder sync failed: <private> IMAPMailServer.SessionError <private>"),
              1);
    // The refused folder keeps no sync time, so the next pass does not take it for an up-to-date
    // one.
    EXPECT_EQ(folder(folderID("Sent")).syncedAt, std::nullopt);
    EXPECT_EQ(heldUIDs(folderID("Work")), (std::vector<std::int64_t>{1}));

    server->clearCalls();
    sync();
    // Sent is opened because it has not been synced yet, Work because it is still selected.
    EXPECT_EQ(pathsAsked(Operation::examine), (std::vector<std::string>{"Sent", "Work"}));
}

TEST_F(MailSyncEngineTest, AFailedOrEmptyListingRemovesNothing) {
    addUsualFolders();
    sync();
    // A listing that fails says nothing about which folders exist, so all six stored ones must
    // outlive it.
    server->inject(Operation::listFolders, std::make_exception_ptr(IMAPConnectionFailure::timedOut()));
    EXPECT_THROW(sync(), IMAPConnectionFailure);
    EXPECT_EQ(run(store.folders(accountID)).size(), 6u);

    for (const char* path : {"Work", "INBOX", "Sent", "Archive 10", "Archive 9", "Lists"})
        server->removeFolder(path);
    // This listing succeeds but is empty. Believing it would delete the account's whole mail, so
    // the pass ends normally, removes nothing and logs that it did not.
    sync();
    EXPECT_EQ(run(store.folders(accountID)).size(), 6u);
    EXPECT_EQ(heldUIDs(folderID("INBOX")), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(logged("MailPruner").back(), "the server listed no folders, none removed");
}

TEST_F(MailSyncEngineTest, AFolderTheServerNoLongerListsIsRemoved) {
    addUsualFolders();
    sync();
    server->removeFolder("Work");
    sync();
    // Here the listing still names other folders, so a missing one counts as deleted. Its only
    // message goes with it: of the three messages, the two in INBOX remain.
    EXPECT_FALSE(folderAt(accountID, "Work"));
    EXPECT_EQ(messages().size(), 2u);
}

TEST_F(MailSyncEngineTest, GmailIdentitiesMakeOneMessageOfCopiesInSeveralFolders) {
    server->gmailExtensions = true;
    addServerFolder("INBOX", 7, FolderRole::inbox);
    addServerFolder("[Gmail]/All Mail", 3, FolderRole::allMail);
    // The last argument is the Gmail message id. Both copies of "shared" carry 1001, so three
    // placements make two messages.
    addServerMessage("INBOX", "shared", recently, {}, 1001);
    addServerMessage("[Gmail]/All Mail", "other", recently, {}, 1000);
    addServerMessage("[Gmail]/All Mail", "shared", recently, {}, 1001);

    sync();

    auto all = messages();
    ASSERT_EQ(all.size(), 2u);
    auto inbox = folder(folderID("INBOX"));
    auto allMail = folder(folderID("[Gmail]/All Mail"));
    // "shared" has UID 1 in INBOX but UID 2 in All Mail, where "other" was added before it. The
    // two paths differ, and equivalent() holds only if both lead to the same file.
    auto inboxFile = tree.fileURL({{"me@x.org", *inbox.directory}, 1}, true);
    auto allMailFile = tree.fileURL({{"me@x.org", *allMail.directory}, 2}, true);
    EXPECT_TRUE(std::filesystem::equivalent(inboxFile, allMailFile)) << "one file, linked into both folders";
}

// Starts with one synced message of which only the headers are held. The tests then fetch its body
// and look at what was stored.
struct FetchBodyTest : MailSyncEngineTest {
    FetchBodyTest() {
        addServerFolder("INBOX", 7, FolderRole::inbox);
        InMemoryMailServer::Message message;
        message.bytes =
            rawMessage("Body", "<body@x.org>", "Mon, 2 Mar 2026 10:00:00 +0000", "The whole text.\r\n");
        message.internalDate = recently;
        server->addMessage("INBOX", message);
        sync();
    }
    MessageEntry entry() {
        // The expected size of one guards front(): a test that adds messages has to ask the store
        // itself, as the backfill test does.
        auto lacking = run(store.messagesLackingBytes(accountID, std::nullopt, 10));
        EXPECT_EQ(lacking.size(), 1u);
        return lacking.front();
    }
    std::optional<std::vector<std::uint8_t>> fetch(const MessageEntry& wanted) {
        return run(engine->fetchBody(wanted, folder(folderID("INBOX")), account(accountID)));
    }
    // An engine over the same store whose tree makes its file calls through `calls`.
    std::shared_ptr<MailSyncEngine> engineOver(const FileCalls& calls) {
        // The store is a new one over the same database and the same root, so what this engine
        // writes can be checked through the fixture's `store`.
        return std::make_shared<MailSyncEngine>(
            context.get_executor(), MailStore(*database, MailTree(tree.root(), calls)),
            [this](const AccountRecord&) { return server; }, depth, [this] { return now; });
    }
};

TEST_F(FetchBodyTest, TheWholeMessageIsStoredWithItsPreview) {
    auto wanted = entry();
    auto bytes = fetch(wanted);
    EXPECT_EQ(bytes, server->message("INBOX", 1).bytes);
    EXPECT_EQ(run(store.rawMessage(*wanted.message.id)), bytes);
    // The preview is made from the fetched body and has lost the line break at its end.
    EXPECT_EQ(messages().front().preview, "The whole text.");
}

TEST_F(FetchBodyTest, ARenumberedFolderGivesNothingAndStoresNothing) {
    auto wanted = entry();
    // The folder was synced under 7 and ends at 9, so the stored UID no longer says anything about
    // the message it now names.
    server->renumber("INBOX", 8);
    server->addMessage("INBOX",
                       {rawMessage("Another"), {}, recently, std::nullopt, std::nullopt, std::nullopt});
    server->renumber("INBOX", 9); // UID 1 now names another message
    server->clearCalls();

    EXPECT_EQ(fetch(wanted), std::nullopt);
    // The mismatch is noticed before the body is requested. Otherwise another message's text would
    // be stored under this one.
    EXPECT_EQ(server->count(Operation::fetchBody), 0);
    EXPECT_EQ(run(store.rawMessage(*wanted.message.id)), std::nullopt);
}

TEST_F(FetchBodyTest, AMessageWithoutIdOrWithoutBytesGivesNothing) {
    auto wanted = entry();
    auto unsaved = wanted;
    // Without an id there is no row to store the body under, so the fetch ends before it reaches
    // the server.
    unsaved.message.id.reset();
    server->clearCalls();
    EXPECT_EQ(fetch(unsaved), std::nullopt);
    EXPECT_TRUE(server->calls().empty());

    // The message is gone from the server while the store still lists it. The fetch treats that as
    // nothing to give, not as an error.
    server->expunge("INBOX", 1);
    EXPECT_EQ(fetch(wanted), std::nullopt);
    EXPECT_EQ(run(store.rawMessage(*wanted.message.id)), std::nullopt);
}

// The backfill's road streams the message into its file and gives nothing back; what it records of a message
// too large to read whole (a text, an attachment of several megabytes, another one after it) is what the
// whole message gives.
TEST_F(FetchBodyTest, TheBackfillsRoadStoresWhatTheWholeMessageGives) {
    std::string large =
        "From: ann@x.org\r\nSubject: Scans\r\nMessage-ID: <scans@x.org>\r\n"
        "Date: Mon, 2 Mar 2026 11:00:00 +0000\r\nContent-Type: multipart/mixed; boundary=cut\r\n\r\n"
        "--cut\r\nContent-Type: text/plain\r\n\r\nThe scans, and the list after them.\r\n"
        "--cut\r\nContent-Type: application/pdf; name=scans.pdf\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\n";
    // Grows the attachment until the message reaches 3 MiB (3,145,728 bytes). list.csv follows it,
    // so a reader that stops early would miss the end.
    while (large.size() < 3 * 1024 * 1024)
        large += "JVBERi0xLjcKJeLjz9MKMSAwIG9iago8PC9UeXBlL0NhdGFsb2cvUGFnZXMgMiAwIFI+PgplbmRvYmoK\r\n";
    large += "--cut\r\nContent-Type: text/csv\r\nContent-Disposition: attachment; filename=list.csv\r\n\r\n"
             "a,b\r\n--cut--\r\n";
    InMemoryMailServer::Message message;
    message.bytes = imap::Bytes(large.begin(), large.end());
    message.internalDate = recently;
    server->addMessage("INBOX", message);
    sync();
    // The reference: the same bytes parsed in one piece, against which the values recorded while
    // streaming are compared.
    const MIMEMessage whole(message.bytes);

    // Two messages lack their bytes, the small one from the constructor and the large one, so both
    // sizes take the streaming road.
    for (const MessageEntry& wanted : run(store.messagesLackingBytes(accountID, std::nullopt, 10))) {
        EXPECT_TRUE(run(engine->storeBody(wanted, folder(folderID("INBOX")), account(accountID))));
        const auto stored = run(store.rawMessage(*wanted.message.id));
        ASSERT_TRUE(stored);
        EXPECT_EQ(*stored, server->message("INBOX", wanted.placement.uid).bytes);
    }
    // Keyed by subject, so the checks do not depend on the order in which the rows come back.
    std::map<std::string, MessageRecord> rows;
    for (const MessageRecord& row : messages())
        rows.emplace(row.subject, row);
    ASSERT_TRUE(rows.contains("Scans"));
    EXPECT_EQ(rows.at("Scans").preview, whole.preview());
    EXPECT_EQ(rows.at("Scans").hasAttachments, true);
    EXPECT_TRUE(whole.hasAttachments());
    EXPECT_EQ(rows.at("Body").preview, "The whole text.");
    // Nothing may stay behind in the staging directory once the messages are in their places.
    EXPECT_TRUE(MailTree::names(tree.accountURL("me@x.org") / MailTree::stagingName).empty());
}

// The sink keeps the first body it is told to keep: one before it that was not kept is dropped, and one after
// it changes nothing.
TEST_F(FetchBodyTest, AReceivedMessageIsTheFirstBodyKept) {
    ReceivedMessage received(tree);
    // Plays one body as it arrives: begin, the bytes, and then keep only if a number is given.
    // Leaving keep out is how a body is turned down.
    const auto body = [&received](std::string_view text, std::optional<std::int64_t> kept) {
        received.begin();
        received.append(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        if (kept)
            received.keep(*kept);
    };
    body("another message's", std::nullopt);
    body("Subject: kept\r\n\r\nthe body", 5);
    body("a second answer", 5);
    const auto bytes = received.bytes();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "Subject: kept\r\n\r\nthe body");
    EXPECT_EQ(received.summary().preview, "the body");
}

// A disk that fills while the message streams in fails the fetch with its error once the answer has been read
// whole, and nothing is stored.
TEST_F(FetchBodyTest, AFailedWriteFailsTheFetchAndStoresNothing) {
    // Only the appending fails, so the file can still be opened and the error strikes in the
    // middle of the transfer.
    struct FullDisk : FileCalls {
        void appendToFile(int, std::span<const std::uint8_t>,
                          const std::filesystem::path& path) const override {
            throwFileError(ENOSPC, "cannot write a file", path);
        }
    };
    const FullDisk calls;
    const auto fullEngine = engineOver(calls);
    const auto wanted = entry();
    // Caught by hand because EXPECT_THROW checks the type alone, and the error code has to come
    // through unchanged too.
    try {
        run(fullEngine->storeBody(wanted, folder(folderID("INBOX")), account(accountID)));
        ADD_FAILURE() << "a failed write was taken for a stored message";
    } catch (const std::filesystem::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::errc::no_space_on_device);
    }
    EXPECT_EQ(run(store.rawMessage(*wanted.message.id)), std::nullopt);
    // The message still counts as one with headers only, not as one whose body is held.
    EXPECT_EQ(messages().front().byteState, ByteState::headers);
}

// Where the tree's file system has no unnamed files, the message is held in memory and stored as before.
TEST_F(FetchBodyTest, AFileSystemWithoutUnnamedFilesStillGetsTheMessage) {
    struct WithoutUnnamedFiles : FileCalls {
        // EOPNOTSUPP is what Linux reports for O_TMPFILE on a file system without support for it.
        // It must lead to the fallback in memory, whereas the full disk above must fail the fetch.
        int openUnnamedFile(const std::filesystem::path& directory) const override {
            throwFileError(EOPNOTSUPP, "cannot create a file", directory);
        }
    };
    const WithoutUnnamedFiles calls;
    const auto plainEngine = engineOver(calls);
    const auto wanted = entry();
    const auto bytes = run(plainEngine->fetchBody(wanted, folder(folderID("INBOX")), account(accountID)));
    EXPECT_EQ(bytes, server->message("INBOX", 1).bytes);
    EXPECT_EQ(run(store.rawMessage(*wanted.message.id)), bytes);
    EXPECT_EQ(messages().front().preview, "The whole text.");
}

} // namespace
} // namespace tolmo::testing

namespace tolmo::testing {
namespace {

// At the quit the servers close after the engine: a pass still running, or one asked for later, must not
// make the account's server again and open a connection nobody logs out.
TEST_F(FetchBodyTest, AClosedEngineCancelsItsPassAndAsksNoServerAgain) {
    // Taken while the first engine is still open; the entry is needed for the fetch after the
    // close.
    auto wanted = entry();
    int lookups = 0;
    engine = std::make_shared<MailSyncEngine>(
        context.get_executor(), store,
        [this, &lookups](const AccountRecord&) {
            ++lookups;
            return server;
        },
        depth, [this] { return now; });
    // The pass is queued before the close, so it has begun when the close arrives. The close must
    // end normally, and the pass must end as cancelled instead of running on or hanging.
    auto running = boost::asio::co_spawn(context, engine->sync(account(accountID)), boost::asio::use_future);
    auto closing = boost::asio::co_spawn(context, engine->close(), boost::asio::use_future);
    context.restart();
    context.run();
    EXPECT_NO_THROW(closing.get());
    EXPECT_THROW(running.get(), CancellationError);

    // The pass that was cut off may have looked up the server already, so the count starts afresh
    // for the calls made after the close.
    lookups = 0;
    server->clearCalls();
    EXPECT_THROW(sync(), CancellationError);
    EXPECT_THROW(run(engine->syncFolder(folderID("INBOX"), SyncSkipping::refused)), CancellationError);
    EXPECT_THROW(fetch(wanted), CancellationError);
    EXPECT_EQ(lookups, 0);
    EXPECT_TRUE(server->calls().empty());
}

TEST_F(MailSyncEngineTest, OnlyTheFirstPassOfARunSweepsTheAccountsTree) {
    addUsualFolders();
    const auto staging = tree.accountURL("me@x.org") / MailTree::stagingName;
    std::filesystem::create_directories(staging);
    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // before the pass looks at the directory.
    std::ofstream(staging / "cut-short.eml") << "half";
    sync();
    EXPECT_FALSE(std::filesystem::exists(staging / "cut-short.eml"));

    std::ofstream(staging / "later.eml") << "half";
    // The same engine's second pass leaves the staging directory alone, so a file put there during
    // the run survives.
    sync();
    EXPECT_TRUE(std::filesystem::exists(staging / "later.eml"));
}

TEST_F(MailSyncEngineTest, WithoutASessionThePassFailsBeforeAnythingIsAsked) {
    addUsualFolders();
    // The failure comes when the session is lent out, ahead of the folder listing, so the store
    // must stay without folders.
    server->inject(Operation::lend, std::make_exception_ptr(IMAPSessionError::signInRefused("NO")));
    EXPECT_THROW(sync(), IMAPSessionError);
    EXPECT_EQ(server->count(Operation::listFolders), 0);
    EXPECT_TRUE(run(store.folders(accountID)).empty());
}

TEST_F(MailSyncEngineTest, AFolderListedTwiceIsSyncedOnce) {
    addUsualFolders();
    // A second entry for the same path. It must make neither a seventh stored folder nor a second
    // copy of the message.
    addServerFolder("Work");
    sync();
    EXPECT_EQ(run(store.folders(accountID)).size(), 6u);
    EXPECT_EQ(heldUIDs(folderID("Work")), (std::vector<std::int64_t>{1}));
}

} // namespace
} // namespace tolmo::testing
