/*
 * Checks how the sidebar remembers which accounts and folders are open. The ids are kept in the
 * settings as text, a list joined by commas, with static functions to convert in both directions.
 * A SidebarExpansion reads that text when it is made, writes it on each toggle and tells its
 * subscribers when a set really changes; dropStale removes ids that no longer exist. The fixture's
 * own store looks at the same file, so a test plants text there before calling reopened() and
 * reads back afterwards what was written.
 */
#include "FolderFixtures.h"
#include "TolmoCommon/SettingsKey.h"
#include "TolmoMail/Sidebar/SidebarExpansion.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tolmo {
namespace {

using ::testing::ElementsAre;
using testing::folder;
using IDs = SidebarExpansion::IDs;

// Each expansion gets its own store over one settings file, as after a restart.
class SidebarExpansionTest : public ::testing::Test {
protected:
    SidebarExpansion reopened() { return SidebarExpansion(SettingsStore::open(path)); }
    std::string storedAccounts() const { return settings.value(SettingsKey::sidebarOpenAccounts); }
    std::string storedFolders() const { return settings.value(SettingsKey::sidebarOpenFolders); }

    // The order of these members matters: the path is built from the directory and the store from
    // the path, and members are initialised in the order they are declared. Destruction runs in
    // reverse, so the directory goes last.
    tolmo::testing::TemporaryDirectory directory;
    std::filesystem::path path = directory.path() / "defaults.json";
    SettingsStore settings = SettingsStore::open(path);
};

TEST(SidebarExpansionForm, ReadsOnlyPositiveSignedDecimals) {
    struct Case {
        const char* stored;
        IDs ids;
    };
    // In the first case the empty piece, " 7" with its blank, "abc", -4 and 0 are dropped, +9
    // reads as 9 and the second 12 merges with the first. 9223372036854775807 is the largest
    // signed 64-bit number; one more does not fit and is dropped, not clamped, and the 5 after it
    // still reads. Leading zeros are accepted, so 007 is 7.
    for (const Case& c : std::vector<Case>{
             {"3,,12, 7,abc,-4,0,+9,12", {3, 9, 12}},
             {"", {}},
             {",,,", {}},
             {"9223372036854775807", {9223372036854775807}},
             {"9223372036854775808,5", {5}},
             {"-9223372036854775809,99999999999999999999999,6", {6}},
             {"+-5,-+5,++5,+,-,5 ,0x10,1e3,007", {7}},
             {"\xEF\xBC\x95,٣,4", {4}}, // digits of other scripts do not read
         })
        EXPECT_EQ(SidebarExpansion::ids(c.stored), c.ids) << c.stored;
}

TEST(SidebarExpansionForm, WritesAscendingDecimalsJoinedByCommas) {
    // The order is by number, not by text, which would put 12 before 3. A negative id is written
    // as it is, though ids() would skip it when reading.
    EXPECT_EQ(SidebarExpansion::stored({40, 3, 12}), "3,12,40");
    EXPECT_EQ(SidebarExpansion::stored({}), "");
    EXPECT_EQ(SidebarExpansion::stored({-4, 9223372036854775807}), "-4,9223372036854775807");
}

TEST_F(SidebarExpansionTest, ReadingLeavesJunkUntilTheNextWrite) {
    settings.set("3,,12, 7,abc,-4,0,+9,12", SettingsKey::sidebarOpenFolders);
    SidebarExpansion expansion = reopened();
    EXPECT_EQ(expansion.openFolders(), (IDs{3, 9, 12}));
    EXPECT_EQ(storedFolders(), "3,,12, 7,abc,-4,0,+9,12");
    // Folder 9 is open already, but the call still writes, and the write replaces the whole text
    // with the ids that were understood.
    expansion.setFolderOpen(true, 9);
    EXPECT_EQ(storedFolders(), "3,9,12");
}

TEST_F(SidebarExpansionTest, EveryToggleWritesButOnlyChangesNotify) {
    SidebarExpansion expansion = reopened();
    int accountChanges = 0, folderChanges = 0;
    auto a = expansion.openAccountsChanged.subscribe([&] { ++accountChanges; });
    auto f = expansion.openFoldersChanged.subscribe([&] { ++folderChanges; });

    expansion.setAccountOpen(true, 5);
    EXPECT_TRUE(expansion.isAccountOpen(5));
    EXPECT_EQ(storedAccounts(), "5");
    // Planting other text makes the next write visible; without it the stored "5" could simply be
    // left over from the first call.
    settings.set("junk", SettingsKey::sidebarOpenAccounts);
    expansion.setAccountOpen(true, 5); // already open: written again, nobody told
    EXPECT_EQ(storedAccounts(), "5");
    EXPECT_EQ(accountChanges, 1);
    EXPECT_EQ(folderChanges, 0);

    // Opening and closing are two real changes, hence two notices. With the last folder closed the
    // stored text is empty.
    expansion.setFolderOpen(true, 8);
    expansion.setFolderOpen(false, 8);
    EXPECT_FALSE(expansion.isFolderOpen(8));
    EXPECT_EQ(storedFolders(), "");
    EXPECT_EQ(folderChanges, 2);
    EXPECT_EQ(reopened().openAccounts(), (IDs{5}));
}

TEST_F(SidebarExpansionTest, DropStaleWaitsForTheListsItNeeds) {
    settings.set("1,2,3", SettingsKey::sidebarOpenAccounts);
    settings.set("10,20,30", SettingsKey::sidebarOpenFolders);
    SidebarExpansion expansion = reopened();
    int accountChanges = 0, folderChanges = 0;
    auto a = expansion.openAccountsChanged.subscribe([&] { ++accountChanges; });
    auto f = expansion.openFoldersChanged.subscribe([&] { ++folderChanges; });

    // Before the first account list, nothing is known to be gone.
    expansion.dropStale(false, {}, {});
    // The first argument says whether the account list has arrived. While it is false, the empty
    // lists must not be taken to mean that nothing exists.
    EXPECT_EQ(expansion.openAccounts(), (IDs{1, 2, 3}));
    EXPECT_EQ(expansion.openFolders(), (IDs{10, 20, 30}));

    // Account 2's folders have not arrived: its gone accounts go, every folder stays.
    expansion.dropStale(true, {1, 2}, {{1, {folder({10, "a"})}}});
    // Account 3 is not in the list, so it goes and the shorter set is stored at once. Folders 20
    // and 30 could still belong to account 2, which is why they stay.
    EXPECT_EQ(expansion.openAccounts(), (IDs{1, 2}));
    EXPECT_EQ(storedAccounts(), "1,2");
    EXPECT_EQ(expansion.openFolders(), (IDs{10, 20, 30}));
    EXPECT_EQ(storedFolders(), "10,20,30");

    // Every account's folders known: the folders listed nowhere go; a folder without an id counts for none.
    expansion.dropStale(true, {1, 2},
                        {{1, {folder({10, "a"})}}, {2, {folder({30, "c"}), folder({std::nullopt, "d"})}}});
    // Folder 20 is in neither account's list and goes; 30 is kept because account 2 has it.
    EXPECT_EQ(expansion.openFolders(), (IDs{10, 30}));
    EXPECT_EQ(storedFolders(), "10,30");

    // Nothing more to drop: no write, no notice.
    settings.set("kept", SettingsKey::sidebarOpenFolders);
    expansion.dropStale(true, {1, 2}, {{1, {folder({10, "a"})}}, {2, {folder({30, "c"})}}});
    EXPECT_EQ(storedFolders(), "kept");
    // Four calls gave one notice of each kind: the second dropped account 3 and the third dropped
    // folder 20.
    EXPECT_EQ(accountChanges, 1);
    EXPECT_EQ(folderChanges, 1);
}

TEST_F(SidebarExpansionTest, NoAccountsLeftEmptiesAccountsAndUnlistedFolders) {
    settings.set("4", SettingsKey::sidebarOpenAccounts);
    settings.set("10,20", SettingsKey::sidebarOpenFolders);
    SidebarExpansion expansion = reopened();
    // Summaries still held for a removed account keep their folders known.
    expansion.dropStale(true, {}, {{4, {folder({20, "b"})}}});
    // The list has arrived and is empty, so account 4 is really gone, unlike the case where no
    // list has come yet.
    EXPECT_EQ(expansion.openAccounts(), IDs{});
    EXPECT_EQ(storedAccounts(), "");
    // Folder 10 is listed nowhere and goes, while 20 is still in the summaries held for account 4.
    EXPECT_EQ(expansion.openFolders(), (IDs{20}));
    // With no accounts there are no folder lists left to wait for, so empty summaries now drop
    // folder 20 as well.
    expansion.dropStale(true, {}, {});
    EXPECT_EQ(expansion.openFolders(), IDs{});
}

} // namespace
} // namespace tolmo
