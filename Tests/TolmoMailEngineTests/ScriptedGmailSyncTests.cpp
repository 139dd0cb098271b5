// The sync engine over the real IMAP client against a scripted server with Gmail's shapes, for what
// Dovecot does not do: X-GM-MSGID identities across folders, an "All Mail" folder, no HIGHESTMODSEQ at
// all, and a connection that ends in the middle of a pass.

#include "ScriptedPass.h"

#include <filesystem>

namespace tolmo::testing {
namespace {

// A header block of `subject` as a FETCH answer carries it, with its X-GM-MSGID and INTERNALDATE.
std::string headerFetch(int sequence, int uid, std::uint64_t gmailID, const std::string& subject) {
    const std::string header = "From: Ann <ann@x.org>\r\nSubject: " + subject +
                               "\r\nDate: Mon, 2 Mar 2026 10:00:00 +0000\r\nMessage-ID: <" + subject +
                               "@x.org>\r\n\r\n";
    // The number in braces counts the bytes of the header itself, before its line ends are escaped
    // for the script. For the subject "shared" it is 108, for "other" 106, as the subject stands
    // in the block twice. A wrong count would make the client end the header in the wrong place.
    // The thread number repeats the message number, so each message is a thread of its own.
    return "S| * " + std::to_string(sequence) + " FETCH (UID " + std::to_string(uid) + " X-GM-MSGID " +
           std::to_string(gmailID) + " X-GM-THRID " + std::to_string(gmailID) +
           " FLAGS () INTERNALDATE \"02-Mar-2026 10:00:00 +0000\" RFC822.SIZE 200 BODY[HEADER] {" +
           std::to_string(header.size()) + "}\\r\\n" + escaped(header) + ")\\r\\n";
}

// Asked for in the first pass only; for messages already held, the second pass asks for no more
// than UID and FLAGS.
const std::string headerItems =
    "(UID FLAGS INTERNALDATE RFC822.SIZE BODYSTRUCTURE BODY.PEEK[HEADER] X-GM-MSGID X-GM-THRID)";

// Signed in on a server that offers Gmail's extensions and LIST-STATUS, but no CONDSTORE; the folders
// listed and their statuses, none with a HIGHESTMODSEQ.
Lines listedAndCounted() {
    // Uses up the tags A1 to A4, so the lines joined after it must begin at A5. The UIDVALIDITY
    // and UIDNEXT of each folder here are the ones its EXAMINE answers give later, so that no
    // folder seems to have been replaced or to have grown in between.
    return {"TLS",
            "S: * OK [CAPABILITY IMAP4rev1] Gimap ready",
            "C: A1 LOGIN me pw",
            "S: A1 OK me authenticated",
            "C: A2 CAPABILITY",
            "S: * CAPABILITY IMAP4rev1 LIST-STATUS X-GM-EXT-1 UNSELECT IDLE",
            "S: A2 OK",
            "C: A3 LIST \"\" *",
            "S: * LIST (\\HasNoChildren) \"/\" INBOX",
            "S: * LIST (\\HasNoChildren \\All) \"/\" \"[Gmail]/All Mail\"",
            "S: * LIST (\\HasNoChildren \\Trash) \"/\" \"[Gmail]/Trash\"",
            "S: A3 OK listed",
            "C: A4 LIST \"\" * RETURN (STATUS (MESSAGES UNSEEN UIDNEXT UIDVALIDITY))",
            "S: * LIST (\\HasNoChildren) \"/\" INBOX",
            "S: * STATUS INBOX (MESSAGES 1 UNSEEN 1 UIDNEXT 2 UIDVALIDITY 7)",
            "S: * LIST (\\HasNoChildren \\All) \"/\" \"[Gmail]/All Mail\"",
            "S: * STATUS \"[Gmail]/All Mail\" (MESSAGES 2 UNSEEN 2 UIDNEXT 7 UIDVALIDITY 3)",
            "S: * LIST (\\HasNoChildren \\Trash) \"/\" \"[Gmail]/Trash\"",
            "S: * STATUS \"[Gmail]/Trash\" (MESSAGES 0 UNSEEN 0 UIDNEXT 1 UIDVALIDITY 9)",
            "S: A4 OK listed"};
}

using ScriptedGmailSyncTest = ScriptedPassTest;

TEST_F(ScriptedGmailSyncTest, OneGmailMessageInTwoFoldersIsOneFileAndALostConnectionIsMadeUpNextPass) {
    // Message 1001 is UID 1 in INBOX and UID 5 in All Mail, while 1002 is in All Mail alone as UID
    // 6. The All Mail answers come in reverse, UID 6 before UID 5, so they have to be matched by
    // their UID and not by the order asked for. The script has no answer to A11 and no LOGOUT.
    const Lines firstPass = joined(
        listedAndCounted(),
        {"C: A5 EXAMINE INBOX", "S: * 1 EXISTS", "S: * OK [UIDVALIDITY 7] ok", "S: * OK [UIDNEXT 2] ok",
         "S: A5 OK [READ-ONLY] examined", "C: A6 UID SEARCH SINCE 15-Mar-2025", "S: * SEARCH 1", "S: A6 OK",
         "C: A7 UID FETCH 1 " + headerItems, headerFetch(1, 1, 1001, "shared"), "S: A7 OK",
         "C: A8 EXAMINE \"[Gmail]/All Mail\"", "S: * 2 EXISTS", "S: * OK [UIDVALIDITY 3] ok",
         "S: * OK [UIDNEXT 7] ok", "S: A8 OK [READ-ONLY] examined", "C: A9 UID SEARCH SINCE 15-Mar-2025",
         "S: * SEARCH 5 6", "S: A9 OK", "C: A10 UID FETCH 5:6 " + headerItems,
         headerFetch(2, 6, 1002, "other"), headerFetch(1, 5, 1001, "shared"), "S: A10 OK",
         // The connection ends as the last folder is examined.
         "C: A11 EXAMINE \"[Gmail]/Trash\""});

    // Receives the error that ended the pass, so that its kind can be checked below.
    std::exception_ptr lost;
    auto transcript = passAgainst(firstPass, &lost);

    // The checks below hold only if the pass got exactly this far: two folders read, and the third
    // asked for but not answered.
    ASSERT_EQ(transcript.back(), "C: A11 EXAMINE \"[Gmail]/Trash\"") << ::testing::PrintToString(transcript);
    EXPECT_TRUE(imap::isConnectionLoss(lost)) << "the pass ends with the loss, and its sentence";
    // Three copies were fetched: 1001 twice and 1002 once.
    EXPECT_EQ(messages().size(), 2u) << "one message for the copies of X-GM-MSGID 1001";
    const auto inbox = folder(folderID("INBOX"));
    const auto allMail = folder(folderID("[Gmail]/All Mail"));
    EXPECT_EQ(allMail.role, FolderRole::allMail);
    // Compares the identity of the files and not their contents, so two separate files with the
    // same bytes would fail here.
    EXPECT_TRUE(std::filesystem::equivalent(tree.fileURL({{"me@x.org", *inbox.directory}, 1}, true),
                                            tree.fileURL({{"me@x.org", *allMail.directory}, 5}, true)))
        << "one file, linked into both folders";
    // A folder cut off before it was read must not count as synced; the second pass sets this
    // time.
    EXPECT_EQ(folder(folderID("[Gmail]/Trash")).syncedAt, std::nullopt);
    auto lines = logged("MailSyncEngine");
    // Exactly one failure: the two folders read before the loss are not reported with the one it
    // cut off.
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "folder sync failed: <private> IMAPClientConnection.Failure <private>"),
              1);

    // Without a HIGHESTMODSEQ nothing tells an unchanged folder, so each is opened and its flags read by
    // the range of UIDs held; the folder the lost connection left out is synced this time.
    const Lines secondPass = joined(listedAndCounted(), {"C: A5 EXAMINE INBOX",
                                                         "S: * 1 EXISTS",
                                                         "S: * OK [UIDVALIDITY 7] ok",
                                                         "S: * OK [UIDNEXT 2] ok",
                                                         "S: A5 OK [READ-ONLY] examined",
                                                         "C: A6 UID SEARCH SINCE 15-Mar-2025",
                                                         "S: * SEARCH 1",
                                                         "S: A6 OK",
                                                         "C: A7 UID FETCH 1 (UID FLAGS)",
                                                         "S: * 1 FETCH (UID 1 FLAGS (\\Seen))",
                                                         "S: A7 OK",
                                                         "C: A8 EXAMINE \"[Gmail]/All Mail\"",
                                                         "S: * 2 EXISTS",
                                                         "S: * OK [UIDVALIDITY 3] ok",
                                                         "S: * OK [UIDNEXT 7] ok",
                                                         "S: A8 OK [READ-ONLY] examined",
                                                         "C: A9 UID SEARCH SINCE 15-Mar-2025",
                                                         "S: * SEARCH 5 6",
                                                         "S: A9 OK",
                                                         "C: A10 UID FETCH 5:6 (UID FLAGS)",
                                                         "S: * 1 FETCH (UID 5 FLAGS (\\Seen))",
                                                         "S: * 2 FETCH (UID 6 FLAGS ())",
                                                         "S: A10 OK",
                                                         "C: A11 EXAMINE \"[Gmail]/Trash\"",
                                                         "S: * 0 EXISTS",
                                                         "S: * OK [UIDVALIDITY 9] ok",
                                                         "S: * OK [UIDNEXT 1] ok",
                                                         "S: A11 OK [READ-ONLY] examined",
                                                         "C: A12 UID SEARCH SINCE 15-Mar-2025",
                                                         "S: * SEARCH",
                                                         "S: A12 OK",
                                                         "C: A13 LOGOUT",
                                                         "S: * BYE",
                                                         "S: A13 OK"});

    // A new connection signs in again, so the tags start over at A1. INBOX and All Mail are read
    // without a header fetch, as their messages are already held. The search in Trash finds
    // nothing, so no fetch follows it and LOGOUT comes next as A13.
    transcript = passAgainst(secondPass);

    // Equal lengths mean that the conversation ran through to the answer to LOGOUT; if not, the
    // transcript is printed to show where it stopped.
    EXPECT_EQ(transcript.size(), secondPass.size()) << ::testing::PrintToString(transcript);
    EXPECT_TRUE(folder(folderID("[Gmail]/Trash")).syncedAt);
    // Flags are looked up by folder and UID, even though both copies are one message. Each folder
    // gets the read mark from its own fetch, A7 for INBOX and A10 for All Mail. The ids come from
    // the records read after the first pass, so the folders have kept them.
    EXPECT_EQ(run(store.storedFlags(*inbox.id)).at(1), (MessageFlags{.isSeen = true}));
    EXPECT_EQ(run(store.storedFlags(*allMail.id)).at(5), (MessageFlags{.isSeen = true}));
    lines = logged("MailSyncEngine");
    // The last line logged sums up the pass: all three folders were opened, INBOX and All Mail
    // too, although their counts and UIDNEXT were the same as before.
    EXPECT_EQ(lines.back(), "0 of 3 folders unchanged and not opened, MODSEQ none");
}

} // namespace
} // namespace tolmo::testing
