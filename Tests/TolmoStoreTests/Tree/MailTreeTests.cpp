/*
 * Drives a MailTree over real directories and checks the outcome both through its own queries and
 * by looking at the files on disk. Messages go in through write or link, addressed by account,
 * folder and number, and end up as 5.eml for a whole message or 5.partial.eml for a header block.
 * A .tolmo-folder marker is what makes a directory count as a folder in listing and enumerate.
 * Files are staged per account before they reach their folder, so several tests finish by checking
 * that nothing stayed behind. Steps within a test build on the files of the steps before them, so
 * their order matters.
 */
#include "MailTreeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tolmo {
namespace {

using namespace tolmo::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

// The fixture is a base of its own, not derived from Test, so a plain TEST can also create one as
// a local object.
class MailTreeTest : public ::testing::Test, public MailTreeFixture {};

TEST_F(MailTreeTest, OneMessageInTwoFoldersIsOneFileWithTwoLinks) {
    // The flag says whether the bytes are only headers: false gives 5.eml here, true would give
    // 5.partial.eml. The same choice is passed to fileURL below.
    tree.write(bytes("whole message"), false, {at("INBOX", 5), at("Work/2024", 9)});

    const fs::path inbox = tree.fileURL(at("INBOX", 5), false);
    const fs::path work = tree.fileURL(at("Work/2024", 9), false);
    EXPECT_EQ(contents(inbox), "whole message");
    struct stat found;
    ASSERT_EQ(::stat(inbox.c_str(), &found), 0);
    // One link in each folder makes two. A staged name that was not removed would show up as a
    // third.
    EXPECT_EQ(found.st_nlink, 2u);
    // The mask drops the file type bits; what remains lets only the owner read and write.
    EXPECT_EQ(found.st_mode & 0777, 0600u);
    EXPECT_EQ(MailTree::fileNumber(inbox), MailTree::fileNumber(work));
    EXPECT_THAT(MailTree::names(staging()), IsEmpty());
    EXPECT_FALSE(fs::exists(tree.fileURL(at("INBOX", 5), true)));
    EXPECT_EQ(tree.state(at("Work/2024", 9)), ByteState::full);
    EXPECT_EQ(tree.state(at("Work/2024", 10)), ByteState::none);

    // Copies in another account's folder are linked through that account's staging directory.
    tree.write(bytes("shared"), true, {at("INBOX", 6), at("INBOX", 2, "other@x.org")});
    // A shared file number shows the bytes were stored once, even though the two copies belong to
    // different accounts.
    EXPECT_EQ(MailTree::fileNumber(tree.fileURL(at("INBOX", 6), true)),
              MailTree::fileNumber(tree.fileURL(at("INBOX", 2, "other@x.org"), true)));
    EXPECT_THAT(MailTree::names(staging()), IsEmpty());
    EXPECT_THAT(MailTree::names(staging("other@x.org")), IsEmpty());

    tree.write(bytes("nothing happens"), false, {});
    // With no destinations nothing is written, so the count stays at two names for each of the two
    // messages. It also shows that write puts no marker into the folders it creates.
    EXPECT_EQ(filesBelow(root).size(), 4u);
}

TEST_F(MailTreeTest, EachWriteLeavesOnlyTheVariantWritten) {
    tree.write(bytes("whole"), false, {at("INBOX", 5)});
    tree.write(bytes("headers"), true, {at("INBOX", 5)});
    // Comparing the whole directory proves that 5.eml went away when the header block came, which
    // a state query alone would not show.
    EXPECT_EQ(filesBelow(tree.url(folder("INBOX"))),
              (std::map<std::string, std::string>{{"5.partial.eml", "headers"}}));
    EXPECT_EQ(tree.state(at("INBOX", 5)), ByteState::headers);

    // The same replacement in the other direction: the whole message pushes out the header block.
    tree.write(bytes("whole again"), false, {at("INBOX", 5)});
    EXPECT_EQ(filesBelow(tree.url(folder("INBOX"))),
              (std::map<std::string, std::string>{{"5.eml", "whole again"}}));
}

TEST_F(MailTreeTest, LinkGivesAnotherCopyTheSameFile) {
    tree.write(bytes("headers"), true, {at("INBOX", 5)});
    // The result tells which variant the source had, and the new copy gets that variant's name,
    // 40.partial.eml.
    EXPECT_EQ(tree.link(at("INBOX", 5), at("Archive", 40)), ByteState::headers);
    EXPECT_EQ(MailTree::fileNumber(tree.fileURL(at("Archive", 40), true)),
              MailTree::fileNumber(tree.fileURL(at("INBOX", 5), true)));
    // Linking a copy onto itself changes nothing and leaves nothing staged.
    EXPECT_EQ(tree.link(at("INBOX", 5), at("INBOX", 5)), ByteState::headers);
    EXPECT_THAT(MailTree::names(staging()), IsEmpty());

    try {
        // INBOX exists but holds nothing for 6, so the failure is about the missing message and
        // names the source folder as its path.
        tree.link(at("INBOX", 6), at("Archive", 41));
        FAIL() << "linked a copy without a file";
    } catch (const fs::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
        EXPECT_EQ(error.path1(), tree.url(folder("INBOX")));
    }
    // A link that failed must not leave a copy at its destination.
    EXPECT_EQ(tree.state(at("Archive", 41)), ByteState::none);
}

TEST_F(MailTreeTest, OnlyRegularFilesCountAsMessageFiles) {
    // The marker is needed for the listing further down; state and link are asked about the same
    // directory.
    tree.makeFolder(folder("INBOX"), {"INBOX", 1});
    const fs::path inbox = tree.url(folder("INBOX"));
    // The name fits a message file, but it belongs to a directory. The two links below fit as well
    // and even lead to a regular file.
    fs::create_directory(inbox / "3.eml");
    writeFile(directory.path() / "elsewhere", "not mail");
    fs::create_symlink(directory.path() / "elsewhere", inbox / "4.eml");
    fs::create_symlink(directory.path() / "elsewhere", inbox / "4.partial.eml");
    writeFile(inbox / "12.partial.eml", "h");
    writeFile(inbox / "12.txt", "x");
    writeFile(inbox / "abc.eml", "x");

    EXPECT_EQ(tree.state(at("INBOX", 3)), ByteState::none);
    EXPECT_EQ(tree.state(at("INBOX", 4)), ByteState::none);
    // The source has two entries with fitting names, yet both are links, so there is nothing to
    // link from.
    EXPECT_THROW(tree.link(at("INBOX", 4), at("Other", 4)), fs::filesystem_error);
    const auto listing = tree.listing(folder("INBOX"));
    ASSERT_TRUE(listing);
    // Only 12.partial.eml qualifies: 12.txt has the wrong ending, abc.eml has no number, and the
    // entries for 3 and 4 are not regular files.
    ASSERT_EQ(listing->files.size(), 1u);
    EXPECT_EQ(listing->files[0].uid, 12);
    EXPECT_EQ(listing->files[0].state, ByteState::headers);
    // The link itself is examined, not its target, so there is no file number although the target
    // is a regular file.
    EXPECT_EQ(MailTree::fileNumber(inbox / "4.eml"), std::nullopt);

    // Dropping deletes the links themselves, never what they point at, and leaves directories alone.
    tree.drop(folder("INBOX"));
    EXPECT_EQ(contents(directory.path() / "elsewhere"), "not mail");
    EXPECT_TRUE(fs::is_directory(inbox / "3.eml"));
    EXPECT_FALSE(fs::exists(inbox / "12.partial.eml"));
    // Names that are not those of message files survive a drop.
    EXPECT_TRUE(fs::exists(inbox / "12.txt"));
}

TEST_F(MailTreeTest, MarkersArePrettySortedJSONAndBadOnesHideTheFolder) {
    tree.makeFolder(folder("Work"), {"Work", 7});
    // The exact text is compared, so key order, the indent of two spaces and the final newline are
    // all part of the format.
    EXPECT_EQ(contents(tree.url(folder("Work")) / ".tolmo-folder"),
              "{\n  \"path\": \"Work\",\n  \"uidValidity\": 7\n}\n");
    // Without a validity number the key is left out, not written as null; reading accepts both
    // forms, as the cases below show.
    tree.writeMarker({"Work", std::nullopt}, folder("Work"));
    EXPECT_EQ(contents(tree.url(folder("Work")) / ".tolmo-folder"), "{\n  \"path\": \"Work\"\n}\n");
    EXPECT_EQ(tree.listing(folder("Work"))->marker, (MailTree::Marker{"Work", std::nullopt}));
    EXPECT_THAT(MailTree::names(staging()), IsEmpty());

    // An expected value of nullopt means that listing returns nothing for the folder at all.
    struct Case {
        std::string text;
        std::optional<MailTree::Marker> expected;
    };
    // Key order and unknown keys do not matter, and a null uidValidity reads as absent. A value of
    // the wrong type, such as "3" in quotes, hides the folder, as does a missing path or text that
    // is no JSON object.
    const Case cases[] = {
        {R"({"uidValidity": 3, "path": "A/B", "other": true})", MailTree::Marker{"A/B", 3}},
        {R"({"path": "A", "uidValidity": null})", MailTree::Marker{"A", std::nullopt}},
        {R"({"path": "A", "uidValidity": "3"})", std::nullopt},
        {R"({"path": 1})", std::nullopt},
        {R"({"uidValidity": 3})", std::nullopt},
        {R"(["path"])", std::nullopt},
        {"not json", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        writeFile(tree.url(folder("Work")) / ".tolmo-folder", c.text);
        const auto listing = tree.listing(folder("Work"));
        EXPECT_EQ(listing ? std::optional(listing->marker) : std::nullopt, c.expected) << c.text;
    }
}

TEST_F(MailTreeTest, EnumerationWalksThroughUnmarkedFoldersAndNeverFollowsLinks) {
    tree.makeFolder(folder("INBOX"), {"INBOX", 1});
    tree.makeFolder(folder("[Gmail]/All Mail"), {"[Gmail]/All Mail", 2});
    tree.makeFolder(folder("[Gmail]/Sent"), {"[Gmail]/Sent", 3});
    tree.write(bytes("m"), false, {at("INBOX", 1), at("[Gmail]/All Mail", 2)});
    // This directory gets no marker, so it must not appear in the result.
    fs::create_directories(tree.url(folder("_hidden")));
    // The marker now disagrees with the directory name, which shows below that a listing reports
    // both: where the folder lies and what its marker says.
    tree.writeMarker({"hidden", 1}, folder("[Gmail]/All Mail"));
    // The path is put together by hand because url refuses names that begin with a dot.
    fs::create_directories(tree.accountURL("me@x.org") / ".dot");
    writeFile(tree.accountURL("me@x.org") / ".dot" / ".tolmo-folder", R"({"path": "dot"})");
    // A link back up the tree would make a walk that follows it endless.
    fs::create_directory_symlink(tree.accountURL("me@x.org"), tree.url(folder("INBOX")) / "loop");
    // Following this link would list INBOX a second time under another name.
    fs::create_directory_symlink(tree.url(folder("INBOX")), tree.accountURL("me@x.org") / "Alias");

    std::vector<std::string> listed;
    for (const MailTree::Listing& listing : tree.enumerate("me@x.org"))
        listed.push_back(listing.directory + " " + listing.marker.path + " " +
                         std::to_string(listing.files.size()));
    // The order is fixed too: "I" sorts before "[" by byte value. [Gmail] has no marker and is
    // left out, yet its children are found, and markers are not counted as files.
    EXPECT_THAT(listed,
                ElementsAre("INBOX INBOX 1", "[Gmail]/All Mail hidden 1", "[Gmail]/Sent [Gmail]/Sent 0"));
    EXPECT_THAT(tree.enumerate("nobody@x.org"), IsEmpty());
}

TEST_F(MailTreeTest, RemovingAFolderKeepsItsChildren) {
    tree.makeFolder(folder("Work"), {"Work", 1});
    tree.makeFolder(folder("Work/2024"), {"Work/2024", 1});
    tree.write(bytes("m"), false, {at("Work", 1), at("Work/2024", 1)});
    // A file that is not mail, to show that drop deletes messages only.
    writeFile(tree.url(folder("Work")) / "notes.txt", "kept by drop");

    tree.drop(folder("Work"));
    EXPECT_EQ(tree.state(at("Work", 1)), ByteState::none);
    // The marker outlives a drop, so the emptied folder can still be listed.
    EXPECT_TRUE(tree.listing(folder("Work")));
    fs::remove(tree.url(folder("Work")) / "notes.txt");

    // The marker goes, but the directory has to stay because Work/2024 still lies inside it.
    tree.remove(folder("Work"));
    EXPECT_TRUE(fs::is_directory(tree.url(folder("Work"))));
    EXPECT_FALSE(tree.listing(folder("Work")));
    EXPECT_EQ(tree.state(at("Work/2024", 1)), ByteState::full);

    // Once the child is gone, a second removal of Work meets a directory without a marker and must
    // still delete it.
    tree.remove(folder("Work/2024"));
    tree.remove(folder("Work"));
    EXPECT_FALSE(fs::exists(tree.url(folder("Work"))));
    tree.remove(folder("Work")); // already gone
}

TEST_F(MailTreeTest, RenamesRefuseAnExistingDestination) {
    tree.makeFolder(folder("Old"), {"Old", 1});
    tree.makeFolder(folder("Old/Child"), {"Old/Child", 1});
    tree.write(bytes("m"), false, {at("Old", 3)});
    // The parent New does not exist yet and is created by the rename; the child folder moves along
    // with its parent.
    tree.rename(folder("Old"), folder("New/Place"));
    EXPECT_EQ(tree.state(at("New/Place", 3)), ByteState::full);
    EXPECT_TRUE(tree.listing(folder("New/Place/Child")));
    EXPECT_FALSE(fs::exists(tree.url(folder("Old"))));

    // The empty directory is the important case: a plain POSIX rename would silently replace it,
    // while a full one would be refused anyway.
    fs::create_directories(tree.url(folder("Empty")));
    tree.makeFolder(folder("Full"), {"Full", 1});
    for (const char* destination : {"Empty", "Full"}) {
        try {
            tree.rename(folder("New/Place"), folder(destination));
            FAIL() << "moved onto " << destination;
        } catch (const fs::filesystem_error& error) {
            EXPECT_EQ(error.code(), std::errc::file_exists) << destination;
        }
    }
    // After both refusals the source is still in its place with its message.
    EXPECT_EQ(tree.state(at("New/Place", 3)), ByteState::full);

    tree.write(bytes("a"), false, {at("INBOX", 1, "a@x.org")});
    tree.write(bytes("b"), false, {at("INBOX", 1, "b@x.org")});
    // Both accounts have files by now, so a rename that went through would lose or mix mail.
    EXPECT_THROW(tree.renameAccount("a@x.org", "b@x.org"), fs::filesystem_error);
    tree.renameAccount("a@x.org", "c@x.org");
    EXPECT_EQ(contents(tree.fileURL(at("INBOX", 1, "c@x.org"), false)), "a");
    EXPECT_EQ(contents(tree.fileURL(at("INBOX", 1, "b@x.org"), false)), "b");
    tree.renameAccount("nobody@x.org", "d@x.org"); // nothing there, nothing done
    EXPECT_FALSE(fs::exists(tree.accountURL("d@x.org")));
}

TEST_F(MailTreeTest, SweepDeletesStagedFilesAndHeaderBlocksBesideWholeMessages) {
    tree.makeFolder(folder("INBOX"), {"INBOX", 1});
    const fs::path inbox = tree.url(folder("INBOX"));
    writeFile(inbox / "7.eml", "whole");
    writeFile(inbox / "7.partial.eml", "headers");
    // This header block has no 8.eml beside it, so it is the only copy of 8 and must survive the
    // sweep.
    writeFile(inbox / "8.partial.eml", "headers");
    writeFile(staging() / "3F2504E0-4F89-11D3-9A0C-0305E82C3301.tmp", "cut short");

    tree.sweepAtStart("me@x.org");
    // 7.partial.eml is gone because 7.eml already holds the whole message.
    EXPECT_EQ(filesBelow(tree.accountURL("me@x.org")),
              (std::map<std::string, std::string>{{"INBOX/.tolmo-folder", contents(inbox / ".tolmo-folder")},
                                                  {"INBOX/7.eml", "whole"},
                                                  {"INBOX/8.partial.eml", "headers"}}));
    EXPECT_FALSE(fs::exists(staging()));
    // An account without a directory is no error.
    tree.sweepAtStart("nobody@x.org");
}

// Addresses the directory rules fold into one name still get directories of their own.
TEST_F(MailTreeTest, AccountsWithFoldedAddressesKeepTheirOwnFiles) {
    // The first three differ only in one character that may not be usable in a name. The last two
    // differ only at character 211, so cutting them short could make them equal.
    const std::vector<std::string> accounts = {"a/b@x.org", "a:b@x.org", "a_b@x.org",
                                               std::string(210, 'q') + "1@x.org",
                                               std::string(210, 'q') + "2@x.org"};
    for (const std::string& account : accounts)
        tree.write(bytes(account), false, {at("INBOX", 1, account)});
    // If two accounts shared a directory, removing one would take the other's message with it, and
    // the reads below would fail.
    MailTree::removeIfPresent(tree.accountURL(accounts[0]));
    MailTree::removeIfPresent(tree.accountURL(accounts[3]));
    for (const std::string& account : {accounts[1], accounts[2], accounts[4]})
        EXPECT_EQ(contents(tree.fileURL(at("INBOX", 1, account), false)), account);
    // Five accounts less the two removed.
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 3);
}

TEST_F(MailTreeTest, StoredDirectoriesCannotReachOutsideTheAccount) {
    // The string with a zero byte needs its explicit length, or it would end after "a". The last
    // one has 256 characters, one more than common file systems allow in a name.
    const std::string unsafe[] = {"",
                                  "..",
                                  "../other@x.org/INBOX",
                                  "/etc",
                                  "a//b",
                                  "a/",
                                  "INBOX/..",
                                  ".incoming",
                                  "a/.b",
                                  std::string("a\0b", 3),
                                  std::string(256, 'x')};
    for (const std::string& directory : unsafe) {
        EXPECT_THROW(tree.url(folder(directory)), fs::filesystem_error) << directory;
        EXPECT_THROW(tree.write(bytes("m"), false, {at(directory, 1)}), fs::filesystem_error) << directory;
    }
    // The refusal has to come before anything is staged, otherwise each failed write would leave a
    // file here.
    EXPECT_THAT(MailTree::names(staging()), IsEmpty());
    // An address is never a path: it always names one directory right below the root.
    for (const std::string account : {"..", "../..", "/", ".", ""})
        EXPECT_EQ(tree.accountURL(account).parent_path(), root) << account;
}

// A tree moved to another disk and linked back is still written into, and a link inside it still isn't walked.
TEST_F(MailTreeTest, RootMayBeALinkToTheTreeElsewhere) {
    fs::create_directories(directory.path() / "elsewhere");
    // The link takes the place of the root itself, so it has to be made before anything is written
    // below root.
    fs::create_directory_symlink(directory.path() / "elsewhere", root);
    tree.makeFolder(folder("INBOX"), {"INBOX", 1});
    tree.write(bytes("m"), false, {at("INBOX", 1)});
    // Read through the real location, to show that the bytes passed through the link.
    EXPECT_EQ(contents(directory.path() / "elsewhere" / "me@x.org" / "INBOX" / "1.eml"), "m");
    EXPECT_EQ(tree.enumerate("me@x.org").size(), 1u);
}

TEST_F(MailTreeTest, NamesOfAMissingDirectoryAreEmptyButAFileIsAnError) {
    EXPECT_THAT(MailTree::names(root / "nothing"), IsEmpty());
    writeFile(root / "file", "x");
    EXPECT_THROW(MailTree::names(root / "file"), fs::filesystem_error);
    MailTree::removeIfPresent(root / "file");
    // The second call finds nothing to delete and must not throw.
    MailTree::removeIfPresent(root / "file");
    EXPECT_FALSE(fs::exists(root / "file"));
}

} // namespace
} // namespace tolmo
