// The sync engine over the real IMAP client against a scripted server with the shapes of a CONDSTORE server
// such as Cyrus that Dovecot never sends: a flag change another session made, told amid a header fetch, and
// folders that trade names under one UIDVALIDITY, told apart by their counters or by their MAILBOXID.

#include "ScriptedPass.h"
#include "TolmoTestSupport/FileContents.h"

#include <optional>

namespace tolmo::testing {
namespace {

struct Message {
    int uid;
    std::string subject;
};

struct Folder {
    std::string path;
    int uidNext;
    int modSeq;
    std::vector<Message> messages;
    std::optional<std::string> mailboxID = std::nullopt;
};

std::string header(const std::string& subject) {
    return "From: Ann <ann@x.org>\r\nSubject: " + subject +
           "\r\nDate: Mon, 2 Mar 2026 10:00:00 +0000\r\nMessage-ID: <" + subject + "@x.org>\r\n\r\n";
}

// The answer of a header fetch for one message, in one write.
std::string headerAnswer(int sequence, const Message& message, const std::string& flags = "") {
    const std::string block = header(message.subject);
    return "S| * " + std::to_string(sequence) + " FETCH (UID " + std::to_string(message.uid) + " FLAGS (" +
           flags + ") INTERNALDATE \"02-Mar-2026 10:00:00 +0000\" RFC822.SIZE " +
           std::to_string(300 + message.uid) + " BODY[HEADER] {" + std::to_string(block.size()) + "}\\r\\n" +
           escaped(block) + ")\\r\\n";
}

const std::string uidValidity = "7"; // one for every folder, as a server gives folders made in one second

// The conversation of one pass, tags counted as the client counts them.
class Script {
public:
    explicit Script(const std::string& capabilities)
        : lines{"TLS",
                "S: * OK [CAPABILITY IMAP4rev1] ready",
                "C: A1 LOGIN me pw",
                "S: A1 OK me authenticated",
                "C: A2 CAPABILITY",
                "S: * CAPABILITY IMAP4rev1 LIST-STATUS CONDSTORE UNSELECT IDLE" + capabilities,
                "S: A2 OK"} {}

    Lines lines;

    void list(const std::vector<Folder>& folders, bool mailboxIDs) {
        const std::string listTag = tag();
        add("C: " + listTag + " LIST \"\" *");
        for (const auto& folder : folders)
            add("S: * LIST (\\HasNoChildren) \"/\" " + folder.path);
        add("S: " + listTag + " OK listed");
        const std::string statusTag = tag();
        add("C: " + statusTag +
            " LIST \"\" * RETURN (STATUS (MESSAGES UNSEEN UIDNEXT UIDVALIDITY HIGHESTMODSEQ" +
            (mailboxIDs ? " MAILBOXID" : "") + "))");
        for (const auto& folder : folders) {
            const std::string count = std::to_string(folder.messages.size());
            add("S: * LIST (\\HasNoChildren) \"/\" " + folder.path);
            add("S: * STATUS " + folder.path + " (MESSAGES " + count + " UNSEEN " + count + " UIDNEXT " +
                std::to_string(folder.uidNext) + " UIDVALIDITY " + uidValidity + " HIGHESTMODSEQ " +
                std::to_string(folder.modSeq) + (mailboxIDs ? " MAILBOXID (" + *folder.mailboxID + ")" : "") +
                ")");
        }
        add("S: " + statusTag + " OK listed");
    }

    // EXAMINE, the window search and the fetch of every header, answered in order unless `answers` says
    // otherwise.
    void examine(const Folder& folder, std::optional<Lines> answers = std::nullopt) {
        open(folder);
        const std::string searchTag = tag();
        add("C: " + searchTag + " UID SEARCH SINCE 15-Mar-2025");
        std::string found = "S: * SEARCH";
        for (const auto& message : folder.messages)
            found += " " + std::to_string(message.uid);
        add(found);
        add("S: " + searchTag + " OK");
        const std::string fetchTag = tag();
        add("C: " + fetchTag + " UID FETCH " + std::to_string(folder.messages.front().uid) + ":" +
            std::to_string(folder.messages.back().uid) +
            " (UID FLAGS INTERNALDATE RFC822.SIZE BODYSTRUCTURE BODY.PEEK[HEADER])");
        if (!answers) {
            answers.emplace();
            for (std::size_t i = 0; i < folder.messages.size(); ++i)
                answers->push_back(headerAnswer(int(i) + 1, folder.messages[i]));
        }
        lines.insert(lines.end(), answers->begin(), answers->end());
        add("S: " + fetchTag + " OK fetched");
    }

    void open(const Folder& folder) {
        const std::string examineTag = tag();
        add("C: " + examineTag + " EXAMINE " + folder.path + " (CONDSTORE)");
        add("S: * " + std::to_string(folder.messages.size()) + " EXISTS");
        add("S: * OK [UIDVALIDITY " + uidValidity + "] ok");
        add("S: * OK [UIDNEXT " + std::to_string(folder.uidNext) + "] ok");
        add("S: * OK [HIGHESTMODSEQ " + std::to_string(folder.modSeq) + "] ok");
        if (folder.mailboxID)
            add("S: * OK [MAILBOXID (" + *folder.mailboxID + ")] ok");
        add("S: " + examineTag + " OK [READ-ONLY] examined");
    }

    void logOut() {
        const std::string logoutTag = tag();
        add("C: " + logoutTag + " LOGOUT");
        add("S: * BYE");
        add("S: " + logoutTag + " OK");
    }

private:
    int tags_ = 2;
    std::string tag() { return "A" + std::to_string(++tags_); }
    void add(std::string line) { lines.push_back(std::move(line)); }
};

struct ScriptedCyrusSyncTest : ScriptedPassTest {
    // A pass that opens every folder and reads it whole, with MAILBOXIDs where the folders name them.
    void passOver(const std::vector<Folder>& folders) {
        const bool mailboxIDs = folders.front().mailboxID.has_value();
        Script script(mailboxIDs ? " OBJECTID" : "");
        script.list(folders, mailboxIDs);
        for (const auto& each : folders)
            script.examine(each);
        script.logOut();
        const auto transcript = passAgainst(script.lines);
        EXPECT_EQ(transcript.size(), script.lines.size()) << ::testing::PrintToString(transcript);
    }

    // Every copy of the folder holds its own message: its header fields, and its header block as its file.
    void expectHeld(const Folder& server) {
        SCOPED_TRACE(server.path);
        const auto record = folder(folderID(server.path));
        const auto held = placements(*record.id);
        ASSERT_EQ(held.size(), server.messages.size());
        for (std::size_t i = 0; i < held.size(); ++i) {
            const Message& expected = server.messages[i];
            SCOPED_TRACE(expected.subject);
            EXPECT_EQ(held[i].uid, expected.uid);
            const auto message = messageOf(held[i]);
            EXPECT_EQ(message.subject, expected.subject);
            EXPECT_EQ(message.senderAddress, "ann@x.org");
            EXPECT_EQ(message.size, 300 + expected.uid);
            EXPECT_EQ(message.sentAt, 1772445600);
            EXPECT_EQ(contents(tree.fileURL({{"me@x.org", *record.directory}, expected.uid}, true)),
                      header(expected.subject));
        }
    }
    MessageRecord messageOf(const PlacementRecord& placement) {
        for (auto& message : messages())
            if (message.id == placement.messageID)
                return message;
        ADD_FAILURE() << "no message for the copy at UID " << placement.uid;
        return {};
    }
};

TEST_F(ScriptedCyrusSyncTest, AFlagChangeToldAmidTheHeaderFetchChangesOnlyFlags) {
    const Folder inbox{"INBOX", 4, 40, {{1, "one"}, {2, "two"}, {3, "three"}}};
    Script script("");
    script.list({inbox}, false);
    // Another session marks UID 2 read before its answer and UID 3 after it; the answer of UID 1 comes in two
    // responses with the second change between them, its header in two writes.
    const std::string one = header("one");
    script.examine(inbox, Lines{"S: * 2 FETCH (UID 2 FLAGS (\\Seen) MODSEQ (41))",
                                "S: * 1 FETCH (UID 1 FLAGS () INTERNALDATE \"02-Mar-2026 10:00:00 +0000\")",
                                "S: * 3 FETCH (UID 3 FLAGS (\\Flagged) MODSEQ (42))",
                                "S| * 1 FETCH (UID 1 RFC822.SIZE 301 BODY[HEADER] {" +
                                    std::to_string(one.size()) + "}\\r\\n" + escaped(one.substr(0, 20)),
                                "S| " + escaped(one.substr(20)) + ")\\r\\n", headerAnswer(2, {2, "two"}),
                                headerAnswer(3, {3, "three"}),
                                "S: * 3 FETCH (UID 3 FLAGS (\\Seen \\Flagged) MODSEQ (43))"});
    script.logOut();

    const auto transcript = passAgainst(script.lines);

    EXPECT_EQ(transcript.size(), script.lines.size()) << ::testing::PrintToString(transcript);
    EXPECT_EQ(messages().size(), 3u) << "no message of its own for a flag change";
    expectHeld(inbox);
    const auto flags = run(store.storedFlags(folderID("INBOX")));
    EXPECT_EQ(flags.at(1), MessageFlags{});
    EXPECT_EQ(flags.at(2), MessageFlags{}) << "its own answer came after the change";
    EXPECT_EQ(flags.at(3), (MessageFlags{.isSeen = true, .isFlagged = true})) << "the change came after";
}

// Two folders trade names (three renames) and keep their one UIDVALIDITY. Each name then shows the other
// folder's counters: a lower HIGHESTMODSEQ under one name, a lower UIDNEXT under the other, which no folder
// shows of itself. Both are taken for new folders and read again whole.
TEST_F(ScriptedCyrusSyncTest, FoldersThatTradeNamesAreToldByCountersThatWentDown) {
    const Folder drafts{"Drafts", 3, 42, {{1, "draft-1"}, {2, "draft-2"}}};
    const Folder junk{"Junk", 5, 33, {{1, "junk-1"}, {2, "junk-2"}, {3, "junk-3"}, {4, "junk-4"}}};
    passOver({drafts, junk});

    const Folder draftsNow{"Drafts", junk.uidNext, junk.modSeq, junk.messages};
    const Folder junkNow{"Junk", drafts.uidNext, drafts.modSeq, drafts.messages};
    passOver({draftsNow, junkNow});

    expectHeld(draftsNow);
    expectHeld(junkNow);
    EXPECT_EQ(messages().size(), 6u) << "the messages the names held before are gone";
    EXPECT_EQ(folder(folderID("Drafts")).highestModSeq, 33);
    EXPECT_EQ(folder(folderID("Junk")).uidNext, 3);
}

// Between the trade and the next pass, a body asked for by UID would be another message's.
TEST_F(ScriptedCyrusSyncTest, NoBodyIsTakenFromAFolderThatTradedItsName) {
    const Folder drafts{"Drafts", 3, 42, {{1, "draft-1"}, {2, "draft-2"}}};
    const Folder junk{"Junk", 5, 33, {{1, "junk-1"}, {2, "junk-2"}, {3, "junk-3"}, {4, "junk-4"}}};
    passOver({drafts, junk});
    const auto junkRecord = folder(folderID("Junk"));
    const auto entry = *run(store.entry(*placements(*junkRecord.id).front().id));

    Script script("");
    script.open(Folder{"Junk", drafts.uidNext, drafts.modSeq, drafts.messages});
    script.logOut();
    const auto owner = account(accountID);
    std::optional<std::vector<std::uint8_t>> body{std::vector<std::uint8_t>{}};
    const auto transcript = playing(script.lines, [&]() -> boost::asio::awaitable<void> {
        body = co_await engine->fetchBody(entry, junkRecord, owner);
    });

    EXPECT_EQ(transcript.size(), script.lines.size()) << ::testing::PrintToString(transcript);
    EXPECT_EQ(body, std::nullopt);
    EXPECT_EQ(messages().front().byteState, ByteState::headers);
}

// The same trade between folders whose counters are all alike: only the MAILBOXID of a server that offers
// OBJECTID tells them apart, and it does so before the folders are opened.
TEST_F(ScriptedCyrusSyncTest, FoldersThatTradeNamesAreToldByTheirMailboxID) {
    const Folder drafts{"Drafts", 3, 40, {{1, "draft-1"}, {2, "draft-2"}}, "F0a1-d"};
    const Folder junk{"Junk", 3, 40, {{1, "junk-1"}, {2, "junk-2"}}, "F0b2-j"};
    passOver({drafts, junk});
    EXPECT_EQ(folder(folderID("Junk")).mailboxID, "F0b2-j");

    const Folder draftsNow{"Drafts", 3, 40, junk.messages, junk.mailboxID};
    const Folder junkNow{"Junk", 3, 40, drafts.messages, drafts.mailboxID};
    passOver({draftsNow, junkNow});

    expectHeld(draftsNow);
    expectHeld(junkNow);
    EXPECT_EQ(folder(folderID("Drafts")).mailboxID, "F0b2-j");
    const auto lines = logged("MailSyncEngine");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "folder <private>: mailboxID"), 2);
}

} // namespace
} // namespace tolmo::testing
