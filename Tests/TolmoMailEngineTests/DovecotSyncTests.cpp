// The sync engine against the real Dovecot laid out like Gmail, signed in by XOAUTH2 with tokens from the
// fake token endpoint; what each pass costs is read from the commands the connections sent.

#include "DovecotEngineFixture.h"
#include "TolmoCommon/SettingsKey.h"
#include "TolmoTestSupport/FileContents.h"
#include "TolmoTestSupport/RealisticHeader.h"

#include <algorithm>
#include <filesystem>

namespace tolmo::testing {
namespace {

using imap::MailServerWriter;

using DovecotSyncTest = DovecotEngineFixture;

// The commands from the EXAMINE of `path` up to the next EXAMINE.
std::vector<std::string> commandsIn(const std::vector<std::string>& commands, const std::string& path) {
    // The space after the path makes the match exact: looking for "Window" does not stop at a
    // folder such as "Window-2". An empty result means the folder was never opened in these
    // commands.
    auto start = std::find_if(commands.begin(), commands.end(), [&](const std::string& command) {
        return command.starts_with("EXAMINE " + path + " ");
    });
    if (start == commands.end())
        return {};
    // The search begins one past the match, since starting on it would find the same EXAMINE again
    // and give an empty range. For the last folder opened the range runs to the end of the list,
    // so it also holds whatever the connections sent afterwards.
    auto end = std::find_if(start + 1, commands.end(),
                            [](const std::string& command) { return command.starts_with("EXAMINE "); });
    return {start, end};
}

// Compares two independent counts, the AUTHENTICATE commands on the mail connections and the
// requests the token endpoint saw, so a token reused for a second sign-in would leave the
// endpoint's count short.
TEST_F(DovecotSyncTest, EverySignInAsksTheTokenEndpointForAFreshToken) {
    sync();
    auto commands = takeCommands();
    // The number of sign-ins is read from the commands instead of being fixed, so the test does
    // not depend on how many connections a pass opens.
    const auto signIns = countStarting(commands, "AUTHENTICATE");
    ASSERT_GE(signIns, 1u);
    EXPECT_EQ(countStarting(commands, "LOGIN"), 0u);
    EXPECT_EQ(tokenEndpoint.requestCount(), signIns);

    // Without closing the connections the second pass could go on over those already signed in,
    // and there would be no new sign-in to count.
    run(signedIn->closeAll());
    sync();

    commands = takeCommands();
    ASSERT_GE(countStarting(commands, "AUTHENTICATE"), 1u) << "a new pool signs in again";
    // The endpoint counts over the whole test while the commands are only those sent since the
    // last take, so the first pass's sign-ins are added. With 2 sign-ins in the first pass and 1
    // in the second, 3 requests are expected.
    EXPECT_EQ(tokenEndpoint.requestCount(), signIns + countStarting(commands, "AUTHENTICATE"));
    for (const auto& request : tokenEndpoint.requests())
        EXPECT_NE(request.body.find("grant_type=refresh_token"), std::string::npos) << request.body;
}

TEST_F(DovecotSyncTest, TheFirstPassStoresEveryFolderAndTheHeadersOfEveryMessage) {
    deliver("INBOX", "first-pass-inbox");
    deliver("INBOX", "first-pass-inbox-again");
    deliver("Labels/Reisen", "first-pass-label");
    deliver("Projects", "first-pass-project");

    sync();

    // The server's folders and UIDs are read from the server itself and compared in full, so mail
    // already there from elsewhere does not disturb the test.
    const auto onServer = serverContents();
    const auto stored = storedFolders();
    ASSERT_GE(onServer.size(), 8u) << "the Gmail layout's folders";
    for (const auto& [path, uids] : onServer) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(stored.contains(path));
        const FolderRecord& folder = stored.at(path);
        EXPECT_TRUE(folder.syncedAt);
        EXPECT_EQ(storedUIDs(folder), uids);
        for (std::int64_t uid : uids)
            EXPECT_TRUE(std::filesystem::exists(headerBlockFile(folder, uid))) << uid;
    }
    // These are lower bounds, as the mailboxes may hold more than this test delivered: two
    // messages went to the inbox, and one more to the label makes three in All Mail.
    EXPECT_GE(onServer.at("INBOX").size(), 2u);
    EXPECT_GE(onServer.at("[Gmail]/All Mail").size(), 3u) << "the inbox's and the label's";
}

TEST_F(DovecotSyncTest, AFirstPassFetchesTheHeadersNewestFirstInHundreds) {
    std::vector<DovecotTestServer::Delivery> bulk;
    // The folder is new, so the messages get UIDs 1 to 250 in the order of the import, and message
    // i has UID i. The ranges and the file looked up below rely on that.
    for (int i = 1; i <= 250; ++i)
        bulk.push_back({realisticHeader(i) + "Hello.\r\n", recently});
    ASSERT_TRUE(dovecot().importMessages("tolmo", "Bulk-Headers", bulk));

    sync();

    const auto commands = commandsIn(takeCommands(), "Bulk-Headers");
    std::vector<std::string> headerFetches;
    // Cutting at the first " (" drops the list of fetched items and leaves the command with its
    // UID range, which is all that is compared.
    for (const auto& command : commands)
        if (command.find("BODY.PEEK[HEADER]") != std::string::npos)
            headerFetches.push_back(command.substr(0, command.find(" (")));
    // Counting down from 250 in hundreds gives 151 to 250, then 51 to 150, and the 50 that remain.
    // The vectors are compared in order, so fetching the oldest first would fail too.
    EXPECT_EQ(headerFetches,
              (std::vector<std::string>{"UID FETCH 151:250", "UID FETCH 51:150", "UID FETCH 1:50"}));

    const FolderRecord folder = storedFolders().at("Bulk-Headers");
    const auto uids = storedUIDs(folder);
    ASSERT_EQ(uids, serverContents().at("Bulk-Headers"));
    ASSERT_EQ(uids.size(), 250u);
    const auto newest = contents(headerBlockFile(folder, 250));
    EXPECT_TRUE(newest.starts_with("Received: from relay0")) << newest.substr(0, 80);
    EXPECT_NE(newest.find("Subject: Quarterly numbers, part 250\r\n"), std::string::npos);
    // The imported message has "Hello." after its blank line, so ending on the blank line shows
    // that no body was written to this file.
    EXPECT_TRUE(newest.ends_with("\r\n\r\n")) << "the header block alone";
    const auto all = messages();
    // Counted by subject because the store also holds the messages of the account's other folders.
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const MessageRecord& message) {
                                return message.subject.starts_with("Quarterly numbers, part ");
                            }),
              250);
}

TEST_F(DovecotSyncTest, ASecondPassWithNothingChangedSendsTheListingAndOneListStatus) {
    deliver("INBOX", "unchanged-inbox");
    sync();
    const auto folders = storedFolders();
    const auto selectable = std::count_if(folders.begin(), folders.end(),
                                          [](const auto& each) { return each.second.isSelectable; });
    ASSERT_GE(selectable, 8);
    // Drops the first pass's commands so that the next take holds the second pass alone.
    takeCommands();

    sync();

    auto commands = takeCommands();
    // NOOPs carry no folder work, so they are left out before the exact count below.
    std::erase_if(commands, [](const std::string& command) { return command == "NOOP"; });
    ASSERT_EQ(commands.size(), 3u) << ::testing::PrintToString(commands);
    EXPECT_EQ(commands[0], "LIST \"\" *");
    EXPECT_EQ(commands[1], "UNSELECT") << "the folder the first pass left selected";
    EXPECT_TRUE(commands[2].starts_with("LIST \"\" * RETURN (STATUS (")) << commands[2];
    // Both numbers are the count of selectable folders, so with 9 of them the text begins "9 of 9
    // folders unchanged": a single folder opened needlessly would change it.
    EXPECT_EQ(engineSummary(), std::to_string(selectable) + " of " + std::to_string(selectable) +
                                   " folders unchanged and not opened, MODSEQ perFolder");
}

TEST_F(DovecotSyncTest, AFlagSetByAnotherConnectionReachesTheStoreOnTheNextPass) {
    const std::int64_t uid = deliver("INBOX", "flagged-elsewhere");
    sync();
    const FolderRecord inbox = storedFolders().at("INBOX");
    // The message must start with no flags in the store, or the flag found after the second pass
    // would prove nothing.
    ASSERT_EQ(run(store.storedFlags(*inbox.id)).at(uid), MessageFlags{});

    // The coroutine borrows the test's variables by reference, which holds because run() does not
    // return before it has finished. The UID list is a local of the coroutine, so it stays alive
    // across the co_await.
    run(otherConnection->withWriter("INBOX", [&](MailServerWriter& writer) -> boost::asio::awaitable<void> {
        const std::vector<std::int64_t> uids{uid};
        co_await writer.setFlag(imap::MessageFlag::flagged, true, uids, "INBOX");
    }));
    sync();

    // The whole set of flags is compared, so a pass that also marked the message as seen would
    // fail.
    EXPECT_EQ(run(store.storedFlags(*inbox.id)).at(uid), (MessageFlags{.isFlagged = true}));
}

TEST_F(DovecotSyncTest, FlagsChangedOnTheServerArriveByChangedSince) {
    createFolder("Flags-Changed");
    std::vector<std::int64_t> uids;
    for (const char* subject : {"flags-one", "flags-two", "flags-three"})
        uids.push_back(deliver("Flags-Changed", subject));
    sync();
    const FolderRecord before = storedFolders().at("Flags-Changed");
    // The value is needed twice: the engine asks for changes since it, and the expected command
    // below is built from it.
    ASSERT_GE(before.highestModSeq.value_or(0), 1);
    takeCommands();

    // Only the middle message changes, so its neighbours can show that the pass leaves unchanged
    // flags alone.
    ASSERT_TRUE(dovecot().doveadm("flags add -u tolmo '\\Flagged \\Seen' mailbox Flags-Changed uid " +
                                  std::to_string(uids[1])));
    sync();

    const auto commands = commandsIn(takeCommands(), "Flags-Changed");
    ASSERT_FALSE(commands.empty()) << "the folder's HIGHESTMODSEQ moved, so it is opened";
    // Header fetches are UID FETCH commands as well; the missing BODY.PEEK tells the flag fetches
    // apart.
    const auto flagFetches = std::count_if(commands.begin(), commands.end(), [](const std::string& command) {
        return command.starts_with("UID FETCH") && command.find("BODY.PEEK") == std::string::npos;
    });
    EXPECT_EQ(flagFetches, 1);
    // Together with the count above, this says that the only flag fetch is the one limited by
    // CHANGEDSINCE. With a stored value of 12 it must start with "UID FETCH 1:* " and end with
    // "(CHANGEDSINCE 12)", so a full flag fetch beside it would fail.
    EXPECT_EQ(std::count_if(commands.begin(), commands.end(),
                            [&](const std::string& command) {
                                return command.starts_with("UID FETCH 1:* ") &&
                                       command.ends_with("(CHANGEDSINCE " +
                                                         std::to_string(*before.highestModSeq) + ")");
                            }),
              1)
        << ::testing::PrintToString(commands);
    const auto flags = run(store.storedFlags(*before.id));
    EXPECT_EQ(flags.at(uids[0]), MessageFlags{});
    EXPECT_EQ(flags.at(uids[1]), (MessageFlags{.isSeen = true, .isFlagged = true}));
    EXPECT_EQ(flags.at(uids[2]), MessageFlags{});
}

TEST_F(DovecotSyncTest, ANewUIDValidityEmptiesTheFolderAndFillsItAgain) {
    createFolder("Renumbered");
    deliver("Renumbered", "renumbered-one");
    deliver("Renumbered", "renumbered-two");
    sync();
    const FolderRecord before = storedFolders().at("Renumbered");
    // Any value other than the stored one marks the old UIDs as void; adding to the stored value
    // makes sure that it differs.
    const std::int64_t renumbered = *before.uidValidity + 1000;
    ASSERT_TRUE(dovecot().doveadm("mailbox update -u tolmo --uid-validity " + std::to_string(renumbered) +
                                  " Renumbered"));
    takeCommands();

    sync();

    // The folder is read again because the record taken earlier still has the old UIDVALIDITY.
    const FolderRecord after = storedFolders().at("Renumbered");
    EXPECT_EQ(after.uidValidity, renumbered);
    const auto uids = storedUIDs(after);
    EXPECT_EQ(uids, serverContents().at("Renumbered"));
    EXPECT_EQ(uids.size(), 2u);
    for (std::int64_t uid : uids)
        EXPECT_TRUE(std::filesystem::exists(headerBlockFile(after, uid))) << uid;
    const auto commands = commandsIn(takeCommands(), "Renumbered");
    // Two messages fit into one batch of a hundred, so fetching both again takes a single header
    // fetch.
    EXPECT_EQ(std::count_if(commands.begin(), commands.end(),
                            [](const std::string& command) {
                                return command.find("BODY.PEEK[HEADER]") != std::string::npos;
                            }),
              1)
        << "every message fetched anew";
    const auto lines = logged("MailSyncEngine");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "folder <private>: uidValidity"), lines.end());
}

TEST_F(DovecotSyncTest, AFolderDeletedOnTheServerLeavesTheStoreWithItsMessages) {
    createFolder("Deleted-Soon");
    const std::int64_t uid = deliver("Deleted-Soon", "deleted-with-its-folder");
    sync();
    // This copy of the record is kept because the file's path is worked out from it after the
    // folder has left the store.
    const FolderRecord gone = storedFolders().at("Deleted-Soon");
    ASSERT_TRUE(std::filesystem::exists(headerBlockFile(gone, uid)));

    ASSERT_TRUE(dovecot().doveadm("mailbox delete -u tolmo Deleted-Soon"));
    sync();

    EXPECT_FALSE(storedFolders().contains("Deleted-Soon"));
    EXPECT_FALSE(std::filesystem::exists(headerBlockFile(gone, uid)));
    const auto all = messages();
    // The search covers the whole store, so the message record must go as well, not just its place
    // in the folder.
    EXPECT_EQ(std::count_if(
                  all.begin(), all.end(),
                  [](const MessageRecord& message) { return message.subject == "deleted-with-its-folder"; }),
              0);
    const auto pruned = logged("MailPruner");
    EXPECT_NE(std::find(pruned.begin(), pruned.end(), "removed 1 folders the server no longer lists"),
              pruned.end());
}

TEST_F(DovecotSyncTest, AWiderCacheWindowFetchesOlderMailAndANarrowerOneKeepsOnlyItsHeaders) {
    createFolder("Window");
    // The old message is delivered first and so has the lower UID. A date of 5 January lies
    // outside one month of cache and inside twelve.
    const std::int64_t old = deliver("Window", "window-old", utc(std::chrono::year(2026) / 1 / 5, 9h),
                                     "Mon, 5 Jan 2026 09:00:00 +0000");
    const std::int64_t recent = deliver("Window", "window-recent");
    settings.set(std::int64_t{1}, SettingsKey::mailCacheMonths);
    sync();
    ASSERT_EQ(storedUIDs(storedFolders().at("Window")), (std::set<std::int64_t>{recent}));
    takeCommands();

    settings.set(std::int64_t{12}, SettingsKey::mailCacheMonths);
    sync();

    const auto folders = storedFolders();
    const auto selectable = std::count_if(folders.begin(), folders.end(),
                                          [](const auto& each) { return each.second.isSelectable; });
    // Older mail may lie in any folder, so a wider window opens each selectable one again,
    // although nothing changed on the server.
    EXPECT_EQ(countStarting(takeCommands(), "EXAMINE "), std::size_t(selectable)) << "every folder once more";
    const FolderRecord window = folders.at("Window");
    ASSERT_EQ(storedUIDs(window), (std::set<std::int64_t>{old, recent}));

    const auto lacking = run(store.messagesLackingBytes(accountID, std::nullopt, 1000));
    // UIDs are unique only within a folder, so the folder is compared along with the UID.
    auto oldEntry = std::find_if(lacking.begin(), lacking.end(), [&](const MessageEntry& entry) {
        return entry.placement.folderID == *window.id && entry.placement.uid == old;
    });
    ASSERT_NE(oldEntry, lacking.end());
    // The body is fetched so that narrowing the window has something to take away; with only
    // headers held, the checks at the end would pass without any pruning.
    ASSERT_TRUE(run(engine->fetchBody(*oldEntry, window, storedAccount())));
    const auto whole = run(store.rawMessage(*oldEntry->message.id));
    ASSERT_TRUE(whole);
    ASSERT_NE(std::string(whole->begin(), whole->end()).find("Hello."), std::string::npos);

    settings.set(std::int64_t{1}, SettingsKey::mailCacheMonths);
    sync();

    // Narrowing does not undo the first widening: the old message keeps its place in the folder
    // and loses only its body.
    EXPECT_EQ(storedUIDs(window), (std::set<std::int64_t>{old, recent}))
        << "a copy below the window's lowest listed UID stays";
    EXPECT_FALSE(run(store.rawMessage(*oldEntry->message.id))) << "held whole no longer";
    // Two paths are checked for one message: this one must be gone, while the header block's file
    // must still be readable with the subject and without the body.
    EXPECT_FALSE(std::filesystem::exists(tree.fileURL({{address, *window.directory}, old}, false)));
    const std::string kept = contents(headerBlockFile(window, old));
    EXPECT_NE(kept.find("Subject: window-old\r\n"), std::string::npos);
    EXPECT_EQ(kept.find("Hello."), std::string::npos);
    const auto pruned = logged("MailPruner");
    EXPECT_NE(std::find(pruned.begin(), pruned.end(),
                        "kept only the header blocks of 1 messages outside the window"),
              pruned.end());
}

} // namespace
} // namespace tolmo::testing
