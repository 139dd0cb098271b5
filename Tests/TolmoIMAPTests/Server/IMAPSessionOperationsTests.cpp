// The read operations of a lent connection against a scripted server: what each sends, what it makes of
// the answers, and when it sends nothing at all.

#include "ServerTesting.h"
#include "TolmoIMAP/Connection/IMAPSession.h"
#include "TolmoTestSupport/ProcessLogFile.h"

#include <gtest/gtest.h>

namespace tolmo::imap::test {
namespace {

namespace asio = boost::asio;
using Capabilities = std::set<std::string>;
using Flags = std::map<std::int64_t, MessageFlags>;
namespace ProcessLogFile = tolmo::testing::ProcessLogFile;

// Each entry changes what is sent: LIST-STATUS gets many statuses with one LIST, CONDSTORE adds
// its parameter to EXAMINE and HIGHESTMODSEQ to the status items, and X-GM-EXT-1 adds the two
// Gmail IDs to header and identity fetches.
const Capabilities gmailLike{"IMAP4REV1", "LIST-STATUS", "CONDSTORE", "X-GM-EXT-1"};

// Gives whole minutes in UTC; tests that compare an INTERNALDATE add the seconds themselves.
std::chrono::system_clock::time_point utc(int year, unsigned month, unsigned day, int hour, int minute) {
    using namespace std::chrono;
    return sys_days(std::chrono::year(year) / month / day) + hours(hour) + minutes(minute);
}

TEST(IMAPSessionOperations, listedFoldersKeepTheServersBytesAndShowDecodedNames) {
    std::vector<ListedFolder> folders;
    std::map<std::string, FolderStatus> statuses;
    // The listing varies what a server may send: INBOX in lower case, attributes in capitals, a
    // NIL delimiter, a name in modified UTF-7, one where that encoding breaks off, and one with a
    // raw non-ASCII byte. Such a byte cannot go into a quoted string, so the STATUS sends the name
    // as a literal of 4 bytes, C, a, f and E9, after the server's go-ahead.
    auto run =
        playHeld({"C: A1 LIST \"\" *", "S: * LIST (\\HasNoChildren) \"/\" inbox",
                  "S: * LIST (\\HasNoChildren \\Drafts) \"/\" \"Lists/Entw&APw-rfe\"",
                  "S: * LIST (\\NOSELECT) \"/\" \"[Gmail]\"", "S: * LIST (\\All) \"/\" \"[Gmail]/All Mail\"",
                  "S: * LIST () \"/\" \"Bad&Jjo\"", "S: * LIST () NIL \"Caf\xE9\"", "S: A1 OK listed",
                  "C: A2 STATUS {4}", "S: + go on", "C: Caf\xE9 (MESSAGES UNSEEN UIDNEXT UIDVALIDITY)",
                  "S: * STATUS \"Caf\xE9\" (MESSAGES 2 UIDVALIDITY 9)", "S: A2 OK counted"},
                 {"IMAP4REV1"}, [&](std::shared_ptr<HeldIMAPConnection> held) -> asio::awaitable<void> {
                     IMAPSession session(*held);
                     folders = co_await session.listFolders();
                     // The path, not the shown name, goes back to the server. The last folder
                     // proves it: its shown name has a replacement character in place of the byte
                     // E9.
                     statuses = co_await session.statuses(pathList(folders.back().path));
                 });
    ASSERT_EQ(run.error, nullptr) << ::testing::PrintToString(run.transcript);
    // The fields are path, shown name, delimiter, role and whether the folder can be selected. The
    // shown name is the last part of the path, decoded: "&APw-" holds the bytes 00 FC, which is ü,
    // so "Entw&APw-rfe" becomes "Entwürfe".
    const std::vector<ListedFolder> expected{
        {"inbox", "Inbox", "/", FolderRole::inbox, true},
        {"Lists/Entw&APw-rfe", "Entwürfe", "/", FolderRole::drafts, true},
        {"[Gmail]", "[Gmail]", "/", std::nullopt, false},
        {"[Gmail]/All Mail", "All Mail", "/", FolderRole::allMail, true},
        // Not valid modified UTF-7, and not UTF-8: shown with replacements, named by the bytes as sent.
        {"Bad&Jjo", "Bad&Jjo", "/", std::nullopt, true},
        {"Caf\xE9", "Caf\xEF\xBF\xBD", std::nullopt, std::nullopt, true},
    };
    EXPECT_EQ(folders, expected);
    // The order is UIDVALIDITY, messages, unseen, UIDNEXT, modification sequence. What the server
    // left out stays empty rather than becoming 0.
    EXPECT_EQ(statuses, (std::map<std::string, FolderStatus>{
                            {"Caf\xE9", {9, 2, std::nullopt, std::nullopt, std::nullopt}}}));
}

TEST(IMAPSessionOperations, listStatusAnswersOnlyTheAskedFoldersAndNeverTheSelectedOne) {
    std::map<std::string, FolderStatus> statuses;
    // One LIST brings statuses for the whole account, and the client has to sift them: Other was
    // not asked for, Archive is selected, and Lost came without UIDVALIDITY. INBOX and Work
    // remain.
    auto run = playHeld(
        {"C: A1 EXAMINE Archive (CONDSTORE)", "S: * OK [UIDVALIDITY 4] ok", "S: A1 OK [READ-ONLY] examined",
         "C: A2 LIST \"\" * RETURN (STATUS (MESSAGES UNSEEN UIDNEXT UIDVALIDITY HIGHESTMODSEQ))",
         "S: * LIST () \"/\" INBOX",
         "S: * STATUS INBOX (MESSAGES 5 UNSEEN 1 UIDNEXT 9 UIDVALIDITY 3 HIGHESTMODSEQ 77)",
         "S: * STATUS Work (MESSAGES 0 UIDVALIDITY 8)", "S: * STATUS Other (MESSAGES 1 UIDVALIDITY 2)",
         "S: * STATUS Archive (MESSAGES 1 UIDVALIDITY 4)", "S: * STATUS Lost (MESSAGES 3)",
         "S: A2 OK listed"},
        gmailLike, [&](std::shared_ptr<HeldIMAPConnection> held) -> asio::awaitable<void> {
            IMAPSession session(*held);
            co_await session.examine("Archive");
            // INBOX is named twice and still gives a single entry, from a single command.
            statuses = co_await session.statuses(pathList("INBOX", "Work", "Archive", "Lost", "INBOX"));
            // With nothing but the selected folder to ask for, no command goes out; the script has
            // no line left for one.
            EXPECT_TRUE((co_await session.statuses(pathList("Archive"))).empty());
        });
    ASSERT_EQ(run.error, nullptr) << ::testing::PrintToString(run.transcript);
    // In INBOX's status 3 is the UIDVALIDITY and 5 the messages, although the server sent them the
    // other way round. Work's 0 messages are a real count and must not turn into an empty value.
    EXPECT_EQ(statuses,
              (std::map<std::string, FolderStatus>{
                  {"INBOX", {3, 5, 1, 9, 77}}, {"Work", {8, 0, std::nullopt, std::nullopt, std::nullopt}}}));
}

TEST(IMAPSessionOperations, whereTheServerOffersObjectIDsStatusAndExamineCarryTheMailboxID) {
    std::map<std::string, FolderStatus> statuses;
    std::optional<FolderStatus> examined;
    // OBJECTID adds MAILBOXID to the status items, but nothing to EXAMINE, where the server gives
    // the ID in a response code of its own. Both ways must lead to the same ID, without its
    // parentheses.
    auto run = playHeld(
        {"C: A1 LIST \"\" * RETURN (STATUS (MESSAGES UNSEEN UIDNEXT UIDVALIDITY HIGHESTMODSEQ MAILBOXID))",
         "S: * LIST () \"/\" Junk",
         "S: * STATUS Junk (MESSAGES 3 UNSEEN 0 UIDNEXT 9 UIDVALIDITY 7 HIGHESTMODSEQ 42 MAILBOXID (F8a1-c))",
         "S: A1 OK listed", "C: A2 EXAMINE Junk (CONDSTORE)", "S: * 3 EXISTS", "S: * OK [UIDVALIDITY 7] ok",
         "S: * OK [UIDNEXT 9] ok", "S: * OK [HIGHESTMODSEQ 42] ok", "S: * OK [MAILBOXID (F8a1-c)] ok",
         "S: A2 OK [READ-ONLY] examined"},
        {"IMAP4REV1", "LIST-STATUS", "CONDSTORE", "OBJECTID"},
        [&](std::shared_ptr<HeldIMAPConnection> held) -> asio::awaitable<void> {
            IMAPSession session(*held);
            statuses = co_await session.statuses(pathList("Junk"));
            examined = co_await session.examine("Junk");
        });
    ASSERT_EQ(run.error, nullptr) << ::testing::PrintToString(run.transcript);
    // The unseen count is 0 here because the STATUS said so, and empty below because the EXAMINE
    // answer has no such count.
    EXPECT_EQ(statuses, (std::map<std::string, FolderStatus>{{"Junk", {7, 3, 0, 9, 42, "F8a1-c"}}}));
    EXPECT_EQ(examined, (FolderStatus{7, 3, std::nullopt, 9, 42, "F8a1-c"}));
}

TEST(IMAPSessionOperations, theSelectedFolderIsLeftFirstWhereTheServerOffersUnselect) {
    // Without CONDSTORE in this set, EXAMINE goes out bare and the status items end at
    // UIDVALIDITY.
    const Capabilities unselecting{"IMAP4REV1", "LIST-STATUS", "UNSELECT"};
    const std::string list = "C: A3 LIST \"\" * RETURN (STATUS (MESSAGES UNSEEN UIDNEXT UIDVALIDITY))";
    struct Case {
        std::string unselectAnswer;
        std::set<std::string> answered;
    };
    // After an accepted UNSELECT no folder is selected, so Archive's status counts as well. After
    // BAD Archive is still selected and is left out, but the refusal does not stop the LIST.
    const Case cases[] = {{"S: A2 OK unselected", {"INBOX", "Archive"}}, {"S: A2 BAD not now", {"INBOX"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unselectAnswer);
        std::set<std::string> answered;
        // The server reports Archive in both cases, so whether it appears in the result is decided
        // by the client.
        auto run =
            playHeld({"C: A1 EXAMINE Archive", "S: * OK [UIDVALIDITY 4] ok", "S: A1 OK [READ-ONLY] examined",
                      "C: A2 UNSELECT", c.unselectAnswer, list,
                      "S: * STATUS INBOX (MESSAGES 5 UIDNEXT 9 UIDVALIDITY 3)",
                      "S: * STATUS Archive (MESSAGES 1 UIDNEXT 2 UIDVALIDITY 4)", "S: A3 OK listed"},
                     unselecting, [&](std::shared_ptr<HeldIMAPConnection> held) -> asio::awaitable<void> {
                         IMAPSession session(*held);
                         co_await session.examine("Archive");
                         auto statuses = co_await session.statuses(pathList("INBOX", "Archive"));
                         for (const auto& [path, status] : statuses)
                             answered.insert(path);
                         // One answered folder marks the refused case, in which the connection
                         // must still know Archive as selected.
                         EXPECT_EQ(held->selected().has_value(), c.answered.size() == 1)
                             << "kept when refused";
                     });
        ASSERT_EQ(run.error, nullptr) << ::testing::PrintToString(run.transcript);
        EXPECT_EQ(answered, c.answered);
    }
}

TEST(IMAPSessionOperations, withoutListStatusEachFolderIsAskedInOrderAndARefusalLeavesOnlyItOut) {
    std::map<std::string, FolderStatus> statuses;
    // Asked for are Zeta, Work, Archive and INBOX; sent are Archive, INBOX and Zeta, in sorted
    // order and without the selected Work. Archive's NO costs Archive alone, and Zeta's OK without
    // any data gives no entry, which leaves INBOX.
    auto run =
        playHeld({"C: A1 EXAMINE Work", "S: * OK [UIDVALIDITY 1] ok", "S: A1 OK examined",
                  "C: A2 STATUS Archive (MESSAGES UNSEEN UIDNEXT UIDVALIDITY)", "S: A2 NO no such folder",
                  "C: A3 STATUS INBOX (MESSAGES UNSEEN UIDNEXT UIDVALIDITY)",
                  "S: * STATUS INBOX (MESSAGES 5 UIDVALIDITY 3)", "S: A3 OK counted",
                  "C: A4 STATUS Zeta (MESSAGES UNSEEN UIDNEXT UIDVALIDITY)", "S: A4 OK nothing said"},
                 {"IMAP4REV1"}, [&](std::shared_ptr<HeldIMAPConnection> held) -> asio::awaitable<void> {
                     IMAPSession session(*held);
                     co_await session.examine("Work");
                     statuses = co_await session.statuses(pathList("Zeta", "Work", "Archive", "INBOX"));
                 });
    ASSERT_EQ(run.error, nullptr) << ::testing::PrintToString(run.transcript);
    EXPECT_EQ(statuses, (std::map<std::string, FolderStatus>{
                            {"INBOX", {3, 5, std::nullopt, std::nullopt, std::nullopt}}}));
}

TEST(IMAPSessionOperations, aConnectionLostDuringTheStatusesFailsThemAll) {
    // The script ends after the third command, so the connection closes before C is answered.
    // Unlike a NO, which leaves out one folder, this must reach the caller as an error and not as
    // a map that looks complete.
    auto run = playHeld({"C: A1 STATUS A (MESSAGES UNSEEN UIDNEXT UIDVALIDITY)", "S: A1 OK",
                         "C: A2 STATUS B (MESSAGES UNSEEN UIDNEXT UIDVALIDITY)", "S: A2 OK",
                         "C: A3 STATUS C (MESSAGES UNSEEN UIDNEXT UIDVALIDITY)"},
                        {}, [&](std::shared_ptr<HeldIMAPConnection> held) -> asio::awaitable<void> {
                            IMAPSession session(*held);
                            co_await session.statuses(pathList("A", "B", "C"));
                        });
    EXPECT_EQ(errorAs<IMAPConnectionFailure>(run.error), IMAPConnectionFailure::closed());
}

TEST(IMAPSessionOperations, examineGivesTheCountersAndNeedsAUIDValidity) {
    std::optional<FolderStatus> bare, gmail;
    std::optional<std::string> selectedAfterRefusal;
    // Four folders on one connection. For INBOX the second EXISTS replaces 12 by 13; 4294967295,
    // the largest 32-bit number, is kept as UIDVALIDITY; and 18446744073709551615, beyond a signed
    // 64-bit number, leaves the modification sequence empty without failing the command.
    auto run = playHeld({"C: A1 EXAMINE Empty (CONDSTORE)", "S: * 0 EXISTS", "S: * OK [UIDVALIDITY 1] ok",
                         "S: A1 OK examined", "C: A2 EXAMINE INBOX (CONDSTORE)", "S: * 12 EXISTS",
                         "S: * OK [UIDVALIDITY 4294967295] ok", "S: * OK [UIDNEXT 20] ok",
                         "S: * OK [HIGHESTMODSEQ 18446744073709551615] ok", "S: * 13 EXISTS",
                         "S: A2 OK examined", "C: A3 EXAMINE Odd (CONDSTORE)", "S: * 3 EXISTS",
                         "S: A3 OK examined", "C: A4 EXAMINE Gone (CONDSTORE)", "S: A4 NO no such folder"},
                        gmailLike, [&](std::shared_ptr<HeldIMAPConnection> held) -> asio::awaitable<void> {
                            IMAPSession session(*held);
                            bare = co_await session.examine("Empty");
                            gmail = co_await session.examine("INBOX");
                            try {
                                co_await session.examine("Odd");
                                ADD_FAILURE() << "examined without UIDVALIDITY";
                            } catch (const IMAPSessionError& error) {
                                EXPECT_EQ(error, IMAPSessionError::missingUIDValidity());
                            }
                            // The server did carry out this EXAMINE, so the folder is selected
                            // even though the caller got an error for want of a UIDVALIDITY.
                            EXPECT_EQ(held->selected(), "Odd");
                            try {
                                co_await session.examine("Gone");
                            } catch (const IMAPSessionError&) {
                            }
                            // A refused EXAMINE leaves no folder selected, not even the one from
                            // before. Keeping "Odd" here would make the client wrong about the
                            // state of the server.
                            selectedAfterRefusal = held->selected();
                        });
    ASSERT_EQ(run.error, nullptr) << ::testing::PrintToString(run.transcript);
    // The 0 messages come from "0 EXISTS"; the empty values are counters the server did not
    // mention.
    EXPECT_EQ(bare, (FolderStatus{1, 0, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(gmail, (FolderStatus{4294967295, 13, std::nullopt, 20, std::nullopt}));
    EXPECT_EQ(selectedAfterRefusal, std::nullopt);
}

TEST(IMAPSessionOperations, searchSendsTheUTCDayAndNothingForADayOutOfRange) {
    std::vector<std::int64_t> all, since, far;
    // 23:30 on 5 March 2025 at -05:00 is 6 March in UTC.
    const auto lateEvening = utc(2025, 3, 6, 4, 30);
    // Numbers from several SEARCH responses are joined as they came, without sorting or removing
    // repeats: 9 3 and then 3 give 9, 3, 3. A SEARCH without numbers is an empty result, not an
    // error. The day goes out without a leading zero.
    auto run = playHeld({"C: A1 UID SEARCH ALL", "S: * SEARCH 9 3", "S: * SEARCH 3", "S: A1 OK found",
                         "C: A2 UID SEARCH SINCE 6-Mar-2025", "S: * SEARCH", "S: A2 OK found"},
                        gmailLike, [&](std::shared_ptr<HeldIMAPConnection> held) -> asio::awaitable<void> {
                            IMAPSession session(*held);
                            all = co_await session.searchUIDs(std::nullopt);
                            since = co_await session.searchUIDs(lateEvening);
                            // For a day this far back the answer is empty and no command is sent;
                            // a third command would find no line in the script.
                            far = co_await session.searchUIDs(utc(1850, 1, 1, 0, 0));
                        });
    ASSERT_EQ(run.error, nullptr) << ::testing::PrintToString(run.transcript);
    EXPECT_EQ(all, (std::vector<std::int64_t>{9, 3, 3}));
    EXPECT_TRUE(since.empty());
    EXPECT_TRUE(far.empty());
}

TEST(IMAPSessionOperations, headerFetchesAssembleEachMessageThatNamesItsUID) {
    std::vector<FetchedMessage> messages;
    std::vector<FetchedIdentity> identities;
    // The lines marked "S|" spell out their line ends because they carry literals, whose length
    // must match to the byte: "Subject: a" has 10 bytes and its line end 2, hence {12}. The first
    // FETCH names no UID and must not become a message.
    auto run = playHeld(
        {"C: A1 UID FETCH 3,5 (UID FLAGS INTERNALDATE RFC822.SIZE BODYSTRUCTURE BODY.PEEK[HEADER] X-GM-MSGID "
         "X-GM-THRID)",
         "S: * 2 FETCH (FLAGS (\\Seen))",
         "S| * 1 FETCH (UID 3 X-GM-MSGID 18446744073709551615 X-GM-THRID 9223372036854775808 FLAGS (\\SEEN "
         "\\Flagged \\Draft) INTERNALDATE \"17-Jul-1996 02:44:25 -0700\" RFC822.SIZE 44 BODYSTRUCTURE "
         "(\"TEXT\" "
         "\"PLAIN\" NIL NIL NIL \"7BIT\" 2 1) BODY[HEADER] {12}\\r\\nSubject: a\\r\\n)\\r\\n",
         "S| * 2 FETCH (UID 5 BODYSTRUCTURE (\"TEXT\" \"PLAIN\" NIL NIL NIL) RFC822.SIZE 7 BODY[HEADER] "
         "{2}\\r\\n\\r\\n)\\r\\n",
         "S: A1 OK fetched", "C: A2 UID FETCH 3 (UID FLAGS X-GM-MSGID X-GM-THRID)",
         "S: * 1 FETCH (UID 3 X-GM-MSGID 7 FLAGS ())", "S: A2 OK fetched"},
        gmailLike, [&](std::shared_ptr<HeldIMAPConnection> held) -> asio::awaitable<void> {
            IMAPSession session(*held);
            // Before sending, the list is sorted, repeats are dropped and UIDs below 1 removed: 5,
            // 3, 5, 0 goes out as "3,5". If nothing is left, as in the last two calls, no command
            // is sent.
            messages = co_await session.fetchHeaders(uidList(5, 3, 5, 0));
            identities = co_await session.fetchIdentities(uidList(3, -1));
            EXPECT_TRUE((co_await session.fetchHeaders(uidList())).empty());
            EXPECT_TRUE((co_await session.fetchIdentities(uidList(0))).empty());
        });
    ASSERT_EQ(run.error, nullptr) << ::testing::PrintToString(run.transcript);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].uid, 3);
    // Gmail's IDs use the full unsigned 64 bits. These two are the largest such number and 2 to
    // the power of 63, neither of which fits a signed one.
    EXPECT_EQ(messages[0].gmailMessageID, 18446744073709551615u);
    EXPECT_EQ(messages[0].gmailThreadID, 9223372036854775808u);
    // The order is seen, flagged, answered. \SEEN counts in capitals too, and \Draft has no effect
    // on these three.
    EXPECT_EQ(messages[0].flags, (MessageFlags{true, true, false}));
    // 02:44:25 at -0700 is 09:44:25 in UTC.
    EXPECT_EQ(messages[0].receivedAt, utc(1996, 7, 17, 9, 44) + std::chrono::seconds(25));
    EXPECT_EQ(messages[0].size, 44);
    EXPECT_EQ(messages[0].header, bytesOf("Subject: a\r\n"));
    EXPECT_TRUE(messages[0].shape);
    // A BODYSTRUCTURE that is not well formed leaves the shape out, not the message.
    EXPECT_EQ(messages[1].uid, 5);
    EXPECT_EQ(messages[1].shape, std::nullopt);
    EXPECT_EQ(messages[1].size, 7);
    // The message ID 7 is enough for an identity; the missing thread ID just stays empty.
    EXPECT_EQ(identities, (std::vector<FetchedIdentity>{{3, {}, 7, std::nullopt}}));
}

// The header fetch as the first sync sends it, for a server without Gmail's extensions.
std::string headerFetch(int tag, int uid) {
    return "C: A" + std::to_string(tag) + " UID FETCH " + std::to_string(uid) +
           " (UID FLAGS INTERNALDATE RFC822.SIZE BODYSTRUCTURE BODY.PEEK[HEADER])";
}
// The smallest header answer: the literal of 2 bytes is the blank line alone. The UID also serves
// as the sequence number, which is enough here.
std::string headerAnswer(int uid) {
    return "S| * " + std::to_string(uid) + " FETCH (UID " + std::to_string(uid) +
           " RFC822.SIZE 9 BODY[HEADER] {2}\\r\\n\\r\\n)\\r\\n";
}

TEST(IMAPSessionOperations, headerPiecesAreAskedAheadOfTheirAnswersAndTakenInOrder) {
    // The second command leaves before the first is answered: the script waits for it before answering.
    // The server answers the two side by side, the second first, as Dovecot does.
    std::vector<std::vector<std::int64_t>> taken;
    // Both answers arrive while A1 and A2 are open, so they have to be told apart by UID. A2
    // finishes first, which frees a place, and A3 must leave before A1 is done: the script waits
    // for it there. Piece 2 is held back meanwhile until piece 1 has been taken.
    auto run = playHeld({headerFetch(1, 1), headerFetch(2, 2), headerAnswer(2), headerAnswer(1),
                         "S: A2 OK fetched", headerFetch(3, 4), "S: A1 OK fetched", headerAnswer(4),
                         "S: A3 OK fetched"},
                        {"IMAP4REV1"}, [&](std::shared_ptr<HeldIMAPConnection> held) -> asio::awaitable<void> {
                            IMAPSession session(*held);
                            // The third piece has no UID that can be sent, so it uses up neither a
                            // tag nor a call to the taker; A3 therefore asks for UID 4.
                            std::vector<std::vector<std::int64_t>> pieces{uidList(1), uidList(2), uidList(0),
                                                                          uidList(4)};
                            MailServerSession::HeaderTaker take =
                                [&](std::vector<FetchedMessage> messages) -> asio::awaitable<void> {
                                std::vector<std::int64_t> uids;
                                for (const auto& message : messages)
                                    uids.push_back(message.uid);
                                taken.push_back(uids);
                                co_return;
                            };
                            // The 2 limits how many commands may be open at once. With 1, the
                            // second command would not come before the first answer and the script
                            // would not go on.
                            co_await session.fetchHeaderPieces(std::move(pieces), 2, take);
                        });
    ASSERT_EQ(run.error, nullptr) << ::testing::PrintToString(run.transcript);
    EXPECT_EQ(taken, (std::vector<std::vector<std::int64_t>>{{1}, {2}, {4}}))
        << "the piece without a wire UID asks nothing";
}

TEST(IMAPSessionOperations, aFailedHeaderPieceAsksNothingMoreAndReadsWhatWasAskedSoTheConnectionServesOn) {
    struct Case {
        const char* name;
        const char* firstAnswer;
        bool takeFails;
    };
    // The first failure comes from the server, the second from the taker after a good answer. The
    // rest of the script is the same, since both must leave the connection in the same state.
    for (const Case& each : {Case{"refused by the server", "S: A1 NO no such message", false},
                             Case{"not taken by the store", "S: A1 OK fetched", true}}) {
        int takes = 0;
        std::exception_ptr failure;
        std::vector<FetchedIdentity> after;
        // A2 was already sent when piece 1 fails, so its answer must be read to the end. Tag A3
        // belongs to the identity fetch afterwards, which shows that piece 3 was never asked for.
        auto run = playHeld(
            {headerFetch(1, 1), headerFetch(2, 2), headerAnswer(1), each.firstAnswer, headerAnswer(2),
             "S: A2 OK fetched", "C: A3 UID FETCH 7 (UID FLAGS)", "S: * 1 FETCH (UID 7 FLAGS ())",
             "S: A3 OK fetched"},
            {"IMAP4REV1"}, [&](std::shared_ptr<HeldIMAPConnection> held) -> asio::awaitable<void> {
                IMAPSession session(*held);
                std::vector<std::vector<std::int64_t>> pieces{uidList(1), uidList(2), uidList(3)};
                MailServerSession::HeaderTaker take =
                    [&](std::vector<FetchedMessage>) -> asio::awaitable<void> {
                    ++takes;
                    if (each.takeFails)
                        throw std::runtime_error("the disk is full");
                    co_return;
                };
                try {
                    co_await session.fetchHeaderPieces(std::move(pieces), 2, take);
                } catch (...) {
                    failure = std::current_exception();
                }
                // Works only if nothing of A2's answer is left unread; otherwise this command
                // would meet answers to the one before.
                after = co_await session.fetchIdentities(uidList(7));
            });
        ASSERT_EQ(run.error, nullptr) << each.name << ::testing::PrintToString(run.transcript);
        // One call when the taker itself fails, none when piece 1 was refused. In neither case is
        // piece 2 handed over, although its headers arrived.
        EXPECT_EQ(takes, each.takeFails ? 1 : 0) << each.name;
        ASSERT_NE(failure, nullptr) << each.name;
        // The taker's own exception comes through with its type unchanged, and a refusal comes as
        // a session error, so a caller can tell the two apart.
        if (each.takeFails)
            EXPECT_THROW(std::rethrow_exception(failure), std::runtime_error) << each.name;
        else
            EXPECT_THROW(std::rethrow_exception(failure), IMAPSessionError) << each.name;
        // Without Gmail's extension an identity is complete with UID and flags; the two IDs stay
        // empty.
        EXPECT_EQ(after, (std::vector<FetchedIdentity>{{7, {}, std::nullopt, std::nullopt}})) << each.name;
    }
}

TEST(IMAPSessionOperations, aFlagUpdateAmidAHeaderFetchChangesOnlyTheFlagsOfTheMessagesItAnswers) {
    // Another client changes flags while the headers come: the server tells of it between the answers, and
    // between the two responses that make up one message's answer, the second of them in two writes. It
    // also deletes UID 8, whose flag change comes before its expunge and no answer after.
    std::vector<FetchedMessage> messages;
    // UIDs 7 and 8 next to each other go out as the range 7:8. The answers that carry flags and
    // MODSEQ alone are updates and do not make a message: UID 8 gets nothing else before its
    // expunge. UID 7 arrives in two parts with an update between them, and its header literal is
    // split across two writes after "Subj".
    auto run = playHeld(
        {"C: A1 UID FETCH 3,5,7:8 (UID FLAGS INTERNALDATE RFC822.SIZE BODYSTRUCTURE BODY.PEEK[HEADER])",
         "S: * 2 FETCH (UID 5 FLAGS (\\Seen) MODSEQ (40))", "S: * 4 FETCH (UID 8 FLAGS (\\Seen) MODSEQ (40))",
         "S: * 4 EXPUNGE",
         "S| * 1 FETCH (UID 3 FLAGS () RFC822.SIZE 44 BODY[HEADER] {12}\\r\\nSubject: a\\r\\n)\\r\\n",
         "S: * 3 FETCH (UID 7 INTERNALDATE \"17-Jul-1996 02:44:25 -0700\" RFC822.SIZE 61)",
         "S: * 4 FETCH (UID 9 FLAGS (\\Flagged) MODSEQ (41))",
         "S: * 3 FETCH (UID 7 FLAGS (\\Answered) MODSEQ (42))",
         "S| * 3 FETCH (UID 7 BODY[HEADER] {12}\\r\\nSubj", "S| ect: c\\r\\n)\\r\\n",
         "S| * 2 FETCH (UID 5 FLAGS () RFC822.SIZE 20 BODY[HEADER] {12}\\r\\nSubject: b\\r\\n)\\r\\n",
         "S: * 1 FETCH (UID 3 FLAGS (\\Seen \\Flagged) MODSEQ (43))", "S: A1 OK fetched"},
        {"IMAP4REV1", "CONDSTORE"}, [&](std::shared_ptr<HeldIMAPConnection> held) -> asio::awaitable<void> {
            IMAPSession session(*held);
            messages = co_await session.fetchHeaders(uidList(3, 5, 7, 8));
        });
    ASSERT_EQ(run.error, nullptr) << ::testing::PrintToString(run.transcript);
    ASSERT_EQ(messages.size(), 3u) << "nothing of UID 8, never answered, nor of UID 9, not asked for";
    struct Expected {
        std::int64_t uid;
        std::string header;
        std::int64_t size;
        MessageFlags flags;
    };
    // The order is that in which the answers came, 3, 7, 5. The flag update for UID 5 was the very
    // first line, but it does not give the message a place.
    const Expected expected[] = {
        {3, "Subject: a\r\n", 44, {.isSeen = true, .isFlagged = true}}, // the update after its answer holds
        {7, "Subject: c\r\n", 61, {.isAnswered = true}},                // gathered from both responses
        {5, "Subject: b\r\n", 20, {}},                                  // its own answer is the later word
    };
    for (std::size_t i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE(expected[i].uid);
        EXPECT_EQ(messages[i].uid, expected[i].uid);
        EXPECT_EQ(textOf(messages[i].header), expected[i].header);
        EXPECT_EQ(messages[i].size, expected[i].size);
        EXPECT_EQ(messages[i].flags, expected[i].flags);
    }
    // The date came with the first of UID 7's two responses and the header with the second, so
    // assembling the second must not clear what the first brought.
    EXPECT_EQ(messages[1].receivedAt, utc(1996, 7, 17, 9, 44) + std::chrono::seconds(25));
}

TEST(IMAPSessionOperations, anIdentityNeedsItsGmailIDAndABodyItsSection) {
    std::vector<FetchedIdentity> identities;
    std::optional<Bytes> body;
    // This server offers Gmail's IDs, so UID 3, which came without one, is no identity. UID 4
    // first appears as a flag update and then with its IDs; the later flags hold, so it ends up
    // unseen.
    auto run = playHeld({"C: A1 UID FETCH 3:4 (UID FLAGS X-GM-MSGID X-GM-THRID)",
                         "S: * 1 FETCH (UID 3 FLAGS (\\Seen))", "S: * 2 FETCH (UID 4 FLAGS (\\Seen))",
                         "S: * 2 FETCH (UID 4 X-GM-MSGID 8 X-GM-THRID 9 FLAGS ())", "S: A1 OK fetched",
                         "C: A2 UID FETCH 42 (UID BODY.PEEK[])", "S: * 9 FETCH (UID 42 FLAGS (\\Seen))",
                         "S: A2 OK fetched"},
                        gmailLike, [&](std::shared_ptr<HeldIMAPConnection> held) -> asio::awaitable<void> {
                            IMAPSession session(*held);
                            identities = co_await session.fetchIdentities(uidList(3, 4));
                            body = co_await session.fetchBody(42);
                        });
    ASSERT_EQ(run.error, nullptr) << ::testing::PrintToString(run.transcript);
    EXPECT_EQ(identities, (std::vector<FetchedIdentity>{{4, {}, 8, 9}}));
    // A FETCH that names the UID but brings no BODY[] section yields no body at all, which is
    // different from an empty one.
    EXPECT_EQ(body, std::nullopt);
}

TEST(IMAPSessionOperations, whatCannotBeReadIsLoggedOnceWithTheFolderAndTheUIDButNotTheBytes) {
    ProcessLogFile::install();
    // The log belongs to the whole process and may hold lines of earlier tests, so the number of
    // lines is noted first and only what follows is compared.
    const auto before = ProcessLogFile::lines("IMAPSession").size();
    std::vector<FetchedMessage> messages;
    // Three responses cannot be read. The size x fails after UID 31 was read, the size y fails
    // before its UID, and the LIST breaks off inside its flags. Reading must pick up at the next
    // response each time, so that UID 33 still arrives. The literal of 19 bytes is the subject
    // line with 17 and a blank line with 2.
    auto run = playHeld(
        {"C: A1 EXAMINE Lists/Work", "S: * OK [UIDVALIDITY 4] ok", "S: A1 OK [READ-ONLY] examined",
         "C: A2 UID FETCH 31:33 (UID FLAGS INTERNALDATE RFC822.SIZE BODYSTRUCTURE BODY.PEEK[HEADER])",
         "S| * 1 FETCH (UID 31 BODY[HEADER] {19}\\r\\nSubject: secret\\r\\n\\r\\n RFC822.SIZE x)\\r\\n",
         "S: * 2 FETCH (RFC822.SIZE y UID 32)", "S: * LIST (\\HasNoChildren",
         "S| * 3 FETCH (UID 33 BODY[HEADER] {12}\\r\\nSubject: c\\r\\n)\\r\\n", "S: A2 OK fetched"},
        {"IMAP4REV1"}, [&](std::shared_ptr<HeldIMAPConnection> held) -> asio::awaitable<void> {
            IMAPSession session(*held);
            co_await session.examine("Lists/Work");
            messages = co_await session.fetchHeaders(uidList(31, 32, 33));
        });
    ASSERT_EQ(run.error, nullptr) << ::testing::PrintToString(run.transcript);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].uid, 33);
    const auto lines = ProcessLogFile::lines("IMAPSession");
    // The word stands in the header of the message that failed, so finding it here would mean that
    // mail content had reached the log.
    for (const auto& line : lines)
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    // One line for each unreadable response. Where the UID had not been read yet, the sequence
    // number stands in for it, and the LIST, which belongs to no message, names the folder alone.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + std::ptrdiff_t(before), lines.end()),
              (std::vector<std::string>{
                  "[WRN] unreadable FETCH answer in Lists/Work, UID 31: expected a number",
                  "[WRN] unreadable FETCH answer in Lists/Work, message 2 (UID not read): expected a number",
                  "[WRN] unreadable response in Lists/Work: expected a flag",
              }));
}

TEST(IMAPSessionOperations, flagFetchesByModificationSequenceAndRange) {
    Flags changed, ranged;
    // UID 4 is reported twice, first seen and then without flags, and the later report holds. UID
    // 6 counts although its answer carries no MODSEQ.
    auto run = playHeld({"C: A1 UID FETCH 1:* (UID FLAGS) (CHANGEDSINCE 0)",
                         "S: * 1 FETCH (UID 4 FLAGS (\\Seen) MODSEQ (12))", "S: * 1 FETCH (UID 4 FLAGS ())",
                         "S: * 2 FETCH (UID 6 FLAGS (\\Answered))", "S: A1 OK fetched",
                         "C: A2 UID FETCH 7 (UID FLAGS)", "S: * 3 FETCH (UID 7 FLAGS (\\Flagged))",
                         "S: A2 OK fetched"},
                        gmailLike, [&](std::shared_ptr<HeldIMAPConnection> held) -> asio::awaitable<void> {
                            IMAPSession session(*held);
                            changed = co_await session.fetchFlagsChangedSince(0);
                            // A negative sequence number sends nothing and gives an empty result,
                            // whereas 0 is valid and asks about the whole folder.
                            EXPECT_TRUE((co_await session.fetchFlagsChangedSince(-1)).empty());
                            // A range with equal ends is sent as the single number 7.
                            ranged = co_await session.fetchFlagsIn(7, 7);
                            // UIDs start at 1 and end at 4294967295. A range from 0, or one up to
                            // 4294967296, is therefore not sent at all, rather than cut down to
                            // the part that would be valid.
                            EXPECT_TRUE((co_await session.fetchFlagsIn(0, 10)).empty());
                            EXPECT_TRUE((co_await session.fetchFlagsIn(1, 4294967296)).empty());
                        });
    ASSERT_EQ(run.error, nullptr) << ::testing::PrintToString(run.transcript);
    // Flags are in the order seen, flagged, answered, so UID 6 is answered and, below, UID 7 is
    // flagged.
    EXPECT_EQ(changed, (Flags{{4, {}}, {6, {false, false, true}}}));
    EXPECT_EQ(ranged, (Flags{{7, {false, true, false}}}));
}

TEST(IMAPSessionOperations, aBodyIsTheMessageAsStoredAndNoneWhenNoneCame) {
    std::optional<Bytes> body, missing;
    // The literal of 5 bytes is a, b, the line end of two bytes, and c: it contains a line break
    // that must not end the response. The UID follows the body, so whose body it is becomes known
    // only once the whole response is read.
    auto run = playHeld({"C: A1 UID FETCH 42 (UID BODY.PEEK[])",
                         "S| * 9 FETCH (BODY[] {5}\\r\\nab\\r\\nc UID 42)\\r\\n", "S: A1 OK fetched",
                         "C: A2 UID FETCH 43 (UID BODY.PEEK[])", "S: A2 OK fetched"},
                        gmailLike, [&](std::shared_ptr<HeldIMAPConnection> held) -> asio::awaitable<void> {
                            IMAPSession session(*held);
                            body = co_await session.fetchBody(42);
                            // The server says OK without sending a FETCH, which means there is no
                            // such message: an empty result and no error.
                            missing = co_await session.fetchBody(43);
                            // 0 is not a UID, so the answer is empty and nothing is sent.
                            EXPECT_EQ(co_await session.fetchBody(0), std::nullopt);
                        });
    ASSERT_EQ(run.error, nullptr) << ::testing::PrintToString(run.transcript);
    EXPECT_EQ(body, bytesOf("ab\r\nc"));
    EXPECT_EQ(missing, std::nullopt);
}

TEST(IMAPSessionOperations, aConnectionDroppedMidFetchIsAConnectionLoss) {
    // The literal announces 100 bytes, but just the 7 of "partial" come before the script ends and
    // the connection closes.
    auto run =
        playHeld({"C: A1 UID FETCH 1 (UID BODY.PEEK[])", "S| * 1 FETCH (UID 1 BODY[] {100}\\r\\npartial"},
                 gmailLike, [&](std::shared_ptr<HeldIMAPConnection> held) -> asio::awaitable<void> {
                     IMAPSession session(*held);
                     co_await session.fetchBody(1);
                 });
    // The caller must get an error that counts as a lost connection, not the 7 bytes as though
    // they were the message and not an empty body.
    EXPECT_TRUE(isConnectionLoss(run.error));
}

} // namespace
} // namespace tolmo::imap::test
