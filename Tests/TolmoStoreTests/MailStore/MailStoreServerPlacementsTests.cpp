/*
 * Checks how the store brings a folder's rows and files into line with the server. The sweep tests
 * pass the UIDs the server lists, after files were added, linked or removed behind the store's
 * back; the apply tests pass the flags, identities and threads the server reports per UID. Both
 * read the outcome from rows (placement, then its message) and from the files on disk, where file
 * numbers tell a hard link from a copy. Folders are opened before use, because adopting a file
 * needs a UIDVALIDITY.
 */
#include "MailStore/HeaderReading.h"
#include "MailStore/MailStoreFixture.h"
#include "TolmoStore/MessageIdentity.h"

#include <gmock/gmock.h>

using namespace tolmo;
using namespace tolmo::testing;

namespace {

std::string letter(const std::string& subject, const std::string& messageID) {
    return "From: Ann <ann@x.org>\r\nSubject: " + subject + "\r\nMessage-ID: " + messageID +
           "\r\n\r\nBody\r\n";
}

// The members are initialised in the order they are declared, and openFolder reads account, so
// account has to stay above inbox and other.
struct MailStoreSweepFolderTest : ::testing::Test, MailStoreFixture {
    std::int64_t account = addAccount();
    std::int64_t inbox = openFolder("INBOX");
    std::int64_t other = openFolder("Other");

    // Adds the folder and opens it with a UIDVALIDITY, 100 unless told otherwise. The marker test
    // expects that same 100, and a folder added without this step adopts nothing.
    std::int64_t openFolder(const std::string& path, std::int64_t uidValidity = 100) {
        const auto id = addFolder(account, path);
        run(store.open(id, uidValidity));
        return id;
    }
    // The set holds the UIDs the server still lists. An unlisted file without a row is deleted, a
    // listed one is adopted.
    void sweep(std::int64_t folder, std::set<std::int64_t> listed) {
        run(store.sweep(folder, std::move(listed), &readHeaderFields));
    }
    // Empty when the folder holds no copy at that UID, so tests can assert on absence as well as
    // on the record.
    std::optional<PlacementRecord> placementAt(std::int64_t folder, std::int64_t uid) {
        for (const auto& placement : placements(folder))
            if (placement.uid == uid)
                return placement;
        return std::nullopt;
    }
    // Goes from the copy to its message by row id, not by identity, so it still finds the message
    // after a re-key or a move.
    std::optional<MessageRecord> messageOf(std::int64_t folder, std::int64_t uid) {
        const auto placement = placementAt(folder, uid);
        if (!placement)
            return std::nullopt;
        for (const auto& message : messages())
            if (message.id == placement->messageID)
                return message;
        return std::nullopt;
    }
    // Only the folder part of the place is used; UID 1 merely completes the call and need not be
    // held.
    std::filesystem::path markerOf(std::int64_t folder) {
        return tree.url(placeOf(folder, 1).folder) / MailTree::markerName;
    }
};

// Three files without rows cover the three ways to find their message: by file number (UID 5), by
// a known Message-ID (UID 6), and by creating a new message (UID 7).
TEST_F(MailStoreSweepFolderTest, ListedFilesTheRowsLostAreAdoptedIntoTheRightMessage) {
    insert(other, {incoming(1, "gm:linked", 0, "Subject: linked\r\n\r\n"), incoming(2, "mid:<known@x.org>")});
    const auto linked = messageID("gm:linked");
    const auto known = messageID("mid:<known@x.org>");
    run(store.storeMessage(bytes(letter("Known", "<known@x.org>")), "", false, known));
    insert(inbox, {incoming(1, "gm:held", 0, "Subject: held\r\n\r\n", true)});

    // A hard link shares its file number with the other folder's file. The header block "Subject:
    // linked" carries no Message-ID, so the link is what ties UID 5 to "gm:linked".
    std::filesystem::create_hard_link(fileOf(other, 1, true), fileOf(inbox, 5, true));
    // The subject differs from the stored letter on purpose: the Message-ID alone decides.
    writeFile(fileOf(inbox, 6), letter("Known again", "<known@x.org>"));
    writeFile(fileOf(inbox, 7), letter("New", "<new@x.org>"));
    std::filesystem::remove(markerOf(inbox));
    sweep(inbox, {1, 5, 6, 7});

    EXPECT_EQ(tree.listing(placeOf(inbox, 1).folder)->marker, (MailTree::Marker{"INBOX", 100}))
        << "the lost marker is written again";
    EXPECT_EQ(messageOf(inbox, 5)->id, linked) << "a link of another copy's file";
    EXPECT_EQ(messageOf(inbox, 6)->id, known) << "the same Message-ID";
    const auto created = *messageOf(inbox, 7);
    EXPECT_EQ(created.identity, "mid:<new@x.org>");
    EXPECT_EQ(created.byteState, ByteState::full);
    // The sweep knows UIDs but no server flags, so adopted copies start with none set.
    for (auto uid : {5, 6, 7})
        EXPECT_EQ(placementAt(inbox, uid)->flags(), MessageFlags{});
    EXPECT_TRUE(placementAt(inbox, 1)->isSeen) << "held copies are left alone";
    // This copy had no whole file of its own in the setup; its message counts as full through the
    // bytes stored for it.
    EXPECT_EQ(messageOf(other, 2)->byteState, ByteState::full);
}

// Both folders get the same three UIDs: 1 has a row and is listed, 2 is listed only, 3 is neither.
// Deletion works the same in both, while adoption of UID 2 happens only in the opened one.
TEST_F(MailStoreSweepFolderTest, FilesNeitherSideHoldsAreDeletedAndNothingIsAdoptedWithoutAUIDValidity) {
    const auto fresh = addFolder(account, "Fresh"); // never opened: no UIDVALIDITY
    for (auto folder : {inbox, fresh}) {
        // The folder id in the identity keeps the two held messages apart, so neither round
        // touches the other's message.
        insert(folder, {incoming(1, "mid:held-" + std::to_string(folder), 0, "Subject: held\r\n\r\n")});
        writeFile(fileOf(folder, 2), letter("Listed", "<listed@x.org>"));
        writeFile(fileOf(folder, 3), letter("Gone", "<gone@x.org>"));
        // UID 3 has both a whole file and a header block, and both must go.
        writeFile(fileOf(folder, 3, true), "Subject: Gone\r\n\r\n");
        sweep(folder, {1, 2});
        EXPECT_TRUE(std::filesystem::exists(fileOf(folder, 1, true)));
        EXPECT_TRUE(std::filesystem::exists(fileOf(folder, 2)));
        EXPECT_FALSE(std::filesystem::exists(fileOf(folder, 3)));
        EXPECT_FALSE(std::filesystem::exists(fileOf(folder, 3, true)));
    }
    EXPECT_TRUE(placementAt(inbox, 2));
    EXPECT_FALSE(placementAt(fresh, 2));
    EXPECT_FALSE(placementAt(fresh, 3));
    EXPECT_FALSE(messageWithIdentity("mid:<gone@x.org>"));
}

// Removing a file leaves its row claiming bytes that are gone. The sweep either links the file
// back from another copy or lowers the message's state.
TEST_F(MailStoreSweepFolderTest, AHeldCopyWhoseFileWentIsSettled) {
    // One message held whole in two folders; the other held whole in one.
    insert(inbox, {incoming(1, "mid:both"), incoming(2, "mid:alone")});
    insert(other, {incoming(1, "mid:both")});
    run(store.storeMessage(bytes(letter("Both", "<both>")), "", false, messageID("mid:both")));
    run(store.storeMessage(bytes(letter("Alone", "<alone>")), "", false, messageID("mid:alone")));
    std::filesystem::remove(fileOf(inbox, 1));
    std::filesystem::remove(fileOf(inbox, 2));

    sweep(inbox, {1, 2});

    EXPECT_EQ(stateOf(inbox, 1), ByteState::full) << "the other copy's whole file is linked back";
    // Equal file numbers show a link to the same file, not a second copy of the bytes.
    EXPECT_EQ(MailTree::fileNumber(fileOf(inbox, 1)), MailTree::fileNumber(fileOf(other, 1)));
    EXPECT_EQ(messageWithIdentity("mid:both")->byteState, ByteState::full);
    // No other copy holds these bytes, so the state drops to none although the row itself stays.
    EXPECT_EQ(messageWithIdentity("mid:alone")->byteState, ByteState::none);

    // A folder or a place the tree doesn't have: nothing to do.
    execute("UPDATE folder SET directory = NULL WHERE id = " + std::to_string(other));
    // The empty listing would make the held copy look gone, yet its row must survive, as the count
    // below checks.
    sweep(other, {});
    sweep(999, {});
    EXPECT_EQ(placements(other).size(), 1u);
}

// UID 2 is listed without a row, so adopting it calls the header reader, which throws. Rows can be
// rolled back, but removing the file of UID 3 can't.
TEST_F(MailStoreSweepFolderTest, AFailingStepRollsTheRowsBackButDeletedFilesStayDeleted) {
    insert(inbox, {incoming(1, "mid:held", 0, "Subject: held\r\n\r\n")});
    writeFile(fileOf(inbox, 2), letter("Listed", "<listed@x.org>"));
    writeFile(fileOf(inbox, 3), letter("Unlisted", "<unlisted@x.org>"));
    // Taken after the files are written and before the sweep, so the comparison covers just what
    // the sweep did to the rows.
    const auto before = std::pair(messages(), placements(inbox));
    const MailRebuild::HeaderReader failing = [](std::span<const std::uint8_t>) -> MessageHeaderFields {
        throw std::runtime_error("unreadable");
    };
    EXPECT_ANY_THROW(run(store.sweep(inbox, {1, 2}, failing)));
    EXPECT_EQ(std::pair(messages(), placements(inbox)), before);
    EXPECT_FALSE(std::filesystem::exists(fileOf(inbox, 3)));
    EXPECT_TRUE(std::filesystem::exists(fileOf(inbox, 2)));
}

// Adds the server's side to the sweep fixture: a map from UID to the flags, identity and thread
// reported for it.
struct MailStoreApplyTest : MailStoreSweepFolderTest {
    void apply(std::map<std::int64_t, ServerPlacement> placements, std::int64_t folder) {
        run(store.applyServerPlacements(std::move(placements), folder));
    }
    // Identity and thread default to absent, meaning the server said nothing about them; the copy
    // then keeps its message.
    static ServerPlacement server(MessageFlags flags, std::optional<std::string> identity = std::nullopt,
                                  std::optional<std::int64_t> threadID = std::nullopt) {
        return {flags, std::move(identity), threadID};
    }
};

TEST_F(MailStoreApplyTest, TheSameIdentityTakesTheServersFlagsAndAMissingThread) {
    auto first = incoming(1, "gm:1");
    first.threadID = 500;
    insert(inbox, {first, incoming(2, "gm:2"), incoming(3, "gm:3")});
    execute("UPDATE placement SET isLeaving = 1 WHERE uid = 3");
    const MessageFlags all{true, true, true};

    // UID 1 has thread 500 and is offered 900, UID 2 has none and is offered 901 without an
    // identity, UID 3 is marked as leaving, and UID 44 has no row.
    apply({{1, server(all, "gm:1", 900)},
           {2, server(all, std::nullopt, 901)},
           {3, server(all)},
           {44, server(all)}},
          inbox);

    for (auto uid : {1, 2, 3})
        EXPECT_EQ(placementAt(inbox, uid)->flags(), all);
    EXPECT_TRUE(placementAt(inbox, 3)->isLeaving);
    EXPECT_EQ(messageWithIdentity("gm:1")->threadID, 500) << "a thread already known is kept";
    EXPECT_EQ(messageWithIdentity("gm:2")->threadID, 901);
    EXPECT_EQ(placements(inbox).size(), 3u) << "a UID the folder doesn't hold is ignored";
    // A folder id without a row must pass without throwing.
    apply({{1, server({})}}, 999);
}

// The prefix of the stored identity decides between re-keying and splitting, unless the new
// identity already has a message, which the copy then joins.
TEST_F(MailStoreApplyTest, AnotherIdentityMovesTheCopyToItsMessageOrGivesItOne) {
    auto split = incoming(3, "gm:old-split");
    split.hasAttachments = true;
    split.headers.messageIDHeader = "<split@x.org>";
    insert(inbox, {incoming(1, "mid:rekeyed", 0, "Subject: r\r\n\r\n"), incoming(2, "uid:INBOX:100:2"), split,
                   incoming(4, "gm:orphaned", 0, "Subject: o\r\n\r\n"), incoming(5, "mid:moved")});
    // The copy at UID 8 keeps "gm:old-split" alive when UID 3 leaves it; "gm:orphaned" has no such
    // second copy and disappears.
    insert(other, {incoming(9, "gm:target", 0, "Subject: t\r\n\r\n"), incoming(8, "gm:old-split")});
    const auto target = messageID("gm:target");
    const MessageFlags seen{true, false, false};

    apply({{1, server(seen, "gm:11", 1100)},
           {2, server(seen, "gm:12")},
           {3, server(seen, "gm:13", 1300)},
           {4, server(seen, "gm:14", 1400)},
           {5, server(seen, "gm:target")}},
          inbox);

    // A "mid:" or "uid:" identity is the same message named better: re-keyed in place.
    EXPECT_EQ(messageOf(inbox, 1)->identity, "gm:11");
    EXPECT_EQ(messageOf(inbox, 1)->threadID, 1100);
    EXPECT_EQ(messageOf(inbox, 2)->identity, "gm:12");
    EXPECT_FALSE(messageOf(inbox, 2)->threadID);
    EXPECT_FALSE(messageWithIdentity("mid:rekeyed"));

    // A Gmail identity the server contradicts: the copy is a message of its own, the old one keeps its
    // others.
    const auto own = *messageOf(inbox, 3);
    // The split-off message takes over the old one's headers and attachment flag, so nothing has
    // to be fetched again to show it. Its subject still reads "gm:old-split", while identity and
    // thread come from the server.
    EXPECT_EQ(own.identity, "gm:13");
    EXPECT_EQ(own.threadID, 1300);
    EXPECT_EQ(own.hasAttachments, true);
    EXPECT_EQ(own.messageIDHeader, "<split@x.org>");
    EXPECT_EQ(own.subject, "Subject gm:old-split");
    EXPECT_EQ(messageOf(other, 8)->identity, "gm:old-split");
    EXPECT_EQ(messageOf(inbox, 4)->identity, "gm:14");
    // The header block follows the copy to the new message, although the old message is deleted.
    EXPECT_EQ(messageOf(inbox, 4)->byteState, ByteState::headers);
    EXPECT_FALSE(messageWithIdentity("gm:orphaned")) << "an old message left with no copy goes";

    // An identity another message has: the copy joins it, and the message it leaves goes.
    EXPECT_EQ(messageOf(inbox, 5)->id, target);
    EXPECT_FALSE(messageWithIdentity("mid:moved"));
    EXPECT_EQ(MailTree::fileNumber(fileOf(inbox, 5, true)), MailTree::fileNumber(fileOf(other, 9, true)))
        << "the copy now holds its message's file";
    for (auto uid : {1, 2, 3, 4, 5})
        EXPECT_EQ(placementAt(inbox, uid)->flags(), seen);
    // Six remain: gm:11, gm:12, gm:13, gm:14, gm:target and gm:old-split.
    EXPECT_EQ(messages().size(), 6u);
}

} // namespace
