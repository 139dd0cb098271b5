/*
 * Checks the naming rules of the mail tree in tables of input and expected result, without
 * touching the disk. The first tests cover single names: how a server's name becomes a directory
 * name, how a clash gets a number, how accounts stay apart, and how a message file name is read
 * back. The last one covers whole folder hierarchies, where those directory names and numbers are
 * combined with the parent's place.
 */
#include "TolmoStore/FolderDirectories.h"
#include "TolmoStore/MailTree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tolmo {
namespace {

using ::testing::Pair;
using ::testing::UnorderedElementsAre;

// Two bytes here and three below for the same visible letter, which is what makes the length and
// equality cases differ.
const std::string composedE = "\xC3\xA9";    // é as one code point
const std::string decomposedE = "e\xCC\x81"; // e and a combining acute accent

TEST(MailTreeNames, DirectoryNamesAreSafeAndNeverLookLikeMessages) {
    struct Case {
        std::string name;
        std::string expected;
    };
    // Only a leading dot is replaced, so ".." becomes "_.", and an ".eml" ending in any letter
    // case becomes "_". Names are cut to at most 200 bytes: 197 letters plus the three-byte
    // decomposed é fit exactly, while 199 letters plus either form do not, and the whole é goes.
    // The ending is checked after the cut too: 196 letters and ".emlzz" are 202 bytes, and the cut
    // leaves ".eml" at the end. The name with a zero byte is given its length because a plain
    // literal would stop there.
    const Case cases[] = {
        {"", "_"},
        {".", "_"},
        {"..", "_."},
        {"a/b:c", "a_b_c"},
        {"/", "_"},
        {"../../etc", "_._.._etc"},
        {".hidden", "_hidden"},
        {"x.eml", "x_"},
        {"Notes.EML", "Notes_"},
        {"12.partial.eml", "12.partial_"},
        {"Inbox", "Inbox"},
        {std::string("a\0b", 3), "a_b"},
        {"tab\there\x7F", "tab_here_"},
        {"bad\xFFutf8", "bad_utf8"},
        {"[Gmail]/All Mail", "[Gmail]_All Mail"},
        {std::string(300, 'a'), std::string(200, 'a')},
        // Shortened by whole characters: neither a byte of "é" nor its accent is split off.
        {std::string(199, 'a') + composedE, std::string(199, 'a')},
        {std::string(199, 'a') + decomposedE, std::string(199, 'a')},
        {std::string(197, 'a') + decomposedE, std::string(197, 'a') + decomposedE},
        // The cut itself would end the name in ".eml".
        {std::string(196, 'a') + ".emlzz", std::string(196, 'a') + "_"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MailTree::directoryName(c.name), c.expected) << c.name;
}

TEST(MailTreeNames, UniqueNamesCompareInNormalisedLowerCase) {
    struct Case {
        std::string name;
        std::vector<std::string> among;
        std::string expected;
    };
    // A number is added only if the plain name is taken, so "Work" stays as it is beside "Work 2".
    // Counting starts at 2 and skips taken numbers: beside "work" and "Work 2" the result is "Work
    // 3". The comparison ignores case and Unicode form, but the result keeps the spelling it was
    // given.
    const Case cases[] = {
        {"Work", {}, "Work"},
        {"Work", {"work", "Work 2"}, "Work 3"},
        {"Work", {"Work 2"}, "Work"},
        {"INBOX", {"inbox", "inbox 2", "INBOX 3"}, "INBOX 4"},
        {"Caf" + composedE, {"caf" + decomposedE}, "Caf" + composedE + " 2"},
        {"Caf" + decomposedE, {"CAF" + composedE}, "Caf" + decomposedE + " 2"},
        {std::string(200, 'a'), {std::string(200, 'A')}, std::string(200, 'a') + " 2"}, // not shortened again
    };
    for (const Case& c : cases)
        EXPECT_EQ(MailTree::uniqueName(c.name, c.among), c.expected) << c.name;
}

// The literal holding \x01 is split in two because the b after it is a hex digit and would be read
// as part of the escape.
TEST(MailTreeNames, AccountsNeverShareADirectory) {
    // Addresses the directory rules would fold into one name.
    const std::vector<std::string> addresses = {"a/b@x.org",
                                                "a:b@x.org",
                                                "a_b@x.org",
                                                ".a_b@x.org",
                                                "_a_b@x.org",
                                                std::string(220, 'a') + "1@x.org",
                                                std::string(220, 'a') + "2@x.org",
                                                std::string("a\0b@x.org", 9),
                                                "a\x01"
                                                "b@x.org"};
    std::set<std::string> names;
    for (const std::string& address : addresses) {
        const std::string name = MailTree::accountDirectoryName(address);
        // Inserting fails on a repeated name, so this one check compares each address with all
        // those before it.
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_NE(name.front(), '.');
        EXPECT_EQ(name.find('/'), std::string::npos);
        // Common file systems allow at most 255 bytes in one name; the two long addresses, which
        // differ only after 220 letters, must fit and still stay distinct.
        EXPECT_LE(name.size(), 255u);
    }
    // An address the rules leave alone is its own directory name.
    EXPECT_EQ(MailTree::accountDirectoryName("me@gmail.com"), "me@gmail.com");
    EXPECT_EQ(MailTree::accountDirectoryName("a_b@x.org"), "a_b@x.org");
}

TEST(MailTreeNames, MessageFileNamesGiveTheirUIDAndState) {
    using Result = std::optional<std::pair<std::int64_t, ByteState>>;
    // A name counts only if it is spelled as the tree would write that number. So "-3" is read,
    // but "07", "-0" and "+12" are refused, as is a number one above the largest 64-bit value. The
    // ending is matched by exact case and tells headers from a full message.
    const std::pair<std::string, Result> cases[] = {
        {"12.partial.eml", Result{{12, ByteState::headers}}},
        {"12.eml", Result{{12, ByteState::full}}},
        {"9223372036854775807.eml", Result{{9223372036854775807, ByteState::full}}},
        {"9223372036854775808.eml", std::nullopt},
        {"abc.eml", std::nullopt},
        {"12.txt", std::nullopt},
        {".eml", std::nullopt},
        {".partial.eml", std::nullopt},
        {"12 .eml", std::nullopt},
        {"+12.eml", std::nullopt},
        {"-3.eml", Result{{-3, ByteState::full}}},
        {"07.partial.eml", std::nullopt}, // the tree names UID 7 "7.partial.eml"
        {"-0.eml", std::nullopt},
        {"12.EML", std::nullopt},
        {".tolmo-folder", std::nullopt},
        {"3F2504E0-4F89-11D3-9A0C-0305E82C3301.tmp", std::nullopt},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(MailTree::uidAndState(name), expected) << name;
}

TEST(FolderDirectories, ChildrenLieInsideTheirParentsUnderUniqueNames) {
    using F = FolderDirectories::Folder;
    struct Case {
        const char* what;
        std::vector<F> folders;
        std::map<std::string, std::string> placed;
        std::map<std::string, std::string> expected;
    };
    // Each folder has its server path, its name and its delimiter; the placed map holds
    // directories already given out. The result covers only the folders passed in. Parents are
    // settled before children whatever the order of the list, so "a.b.c" can come first and still
    // land in "a/b/c". A placed "A/B" parent in "A 2" gives "A 2/B". The directory "Z/R" also
    // occupies "Z", so a folder named Z becomes "Z 2". With "." as delimiter, "x/y" has no parent
    // and its slash is replaced.
    const Case cases[] = {
        {"a plain hierarchy",
         {{"Work/2024", "2024", "/"}, {"INBOX", "INBOX", "/"}, {"Work", "Work", "/"}},
         {},
         {{"INBOX", "INBOX"}, {"Work", "Work"}, {"Work/2024", "Work/2024"}}},
        {"names equal but for letter case",
         {{"Work", "Work", "/"}, {"work", "work", "/"}},
         {},
         {{"Work", "Work"}, {"work", "work 2"}}},
        {"a placed parent under a suffixed name", {{"A/B", "B", "/"}}, {{"A", "A 2"}}, {{"A/B", "A 2/B"}}},
        {"a parent neither placed nor listed", {{"X/Y", "Y", "/"}}, {}, {{"X/Y", "Y"}}},
        {"a placed sibling takes the name", {{"Y", "Y", "/"}}, {{"X/Y", "Y"}}, {{"Y", "Y 2"}}},
        {"a name used on the way to a deeper folder", {{"Z", "Z", "/"}}, {{"Q/R", "Z/R"}}, {{"Z", "Z 2"}}},
        {"a placed folder given a new directory frees its old name",
         {{"X", "Y", "/"}, {"Z", "A", "/"}},
         {{"X", "A"}},
         {{"X", "Y"}, {"Z", "A"}}},
        {"Gmail's folders",
         {{"[Gmail]/All Mail", "All Mail", "/"}, {".Trash", ".Trash", "/"}, {"x/y", "x/y", "."}},
         {{"[Gmail]", "[Gmail]"}},
         {{"[Gmail]/All Mail", "[Gmail]/All Mail"}, {".Trash", "_Trash"}, {"x/y", "x_y"}}},
        {"dot delimiters",
         {{"a.b.c", "c", "."}, {"a.b", "b", "."}, {"a", "a", "."}},
         {},
         {{"a", "a"}, {"a.b", "a/b"}, {"a.b.c", "a/b/c"}}},
        {"server names that would escape",
         {{"..", "..", "/"}, {"../x", "../x", std::nullopt}},
         {},
         {{"..", "_."}, {"../x", "_._x"}}},
        {"composed and decomposed forms",
         {{"Caf" + composedE, "Caf" + composedE, "/"}, {"Caf" + decomposedE, "Caf" + decomposedE, "/"}},
         {},
         {{"Caf" + composedE, "Caf" + composedE}, {"Caf" + decomposedE, "Caf" + decomposedE + " 2"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FolderDirectories::assign(c.folders, c.placed), c.expected) << c.what;

    // The parent is what stands before the last delimiter. A missing or empty delimiter, or a path
    // without one, gives no parent.
    EXPECT_EQ(FolderDirectories::parentPath("a.b.c", "."), "a.b");
    EXPECT_EQ(FolderDirectories::parentPath("a/b", std::nullopt), std::nullopt);
    EXPECT_EQ(FolderDirectories::parentPath("a/b", ""), std::nullopt);
    EXPECT_EQ(FolderDirectories::parentPath("ab", "/"), std::nullopt);
    // Gives the first name below the parent: "A/C/D" yields "C". The parent itself adds nothing,
    // and "AB/E" does not count because "A" must be a whole path component.
    EXPECT_THAT(FolderDirectories::names(std::string("A"), {"A", "A/B", "A/C/D", "AB/E", "B"}),
                UnorderedElementsAre("B", "C"));
}

} // namespace
} // namespace tolmo
