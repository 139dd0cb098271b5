/*
 * Checks the rules that turn folder records into sidebar rows: which roles get a unified row, what
 * number a row shows, what name and icon a folder has, and when a row offers a new folder. The
 * cases build folders with the folder() helper and call the sidebar functions directly, with no
 * widget or server. The unified rows and the inbox sum are held to the same rules as SidebarCount:
 * a negative count weighs nothing, and a sum stops at the largest int.
 */
#include "FolderFixtures.h"
#include "TolmoMail/Sidebar/FolderLabels.h"
#include "TolmoMail/Sidebar/SidebarCount.h"
#include "TolmoMail/Sidebar/SidebarRow.h"
#include "TolmoMail/Sidebar/UnifiedBlock.h"
#include "TolmoMail/Sidebar/UnreadInboxSum.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <unordered_set>

namespace tolmo {
namespace {

using ::testing::ElementsAre;
using testing::folder;
using Row = UnifiedBlock::Row;

constexpr int maxInt = std::numeric_limits<int>::max();

TEST(UnifiedBlock, OneRowPerSharedRoleWithTheSumOfItsCounts) {
    EXPECT_THAT(UnifiedBlock::rows({}), ElementsAre());
    // The inbox row is 3 and not 2, because the -1 counts as 0 before it is added. Drafts shows
    // its 5 messages though none is unread. The Trash is left out as not selectable, and Archive,
    // All, Spam and the folder without a role get no unified row.
    EXPECT_THAT(UnifiedBlock::rows({
                    folder({1, "INBOX", "/", FolderRole::inbox, 3, 10, true, 1}),
                    folder({2, "INBOX", "/", FolderRole::inbox, -1, 4, true, 2}),
                    folder({3, "Drafts", "/", FolderRole::drafts, 0, 5}),
                    folder({4, "Trash", "/", FolderRole::trash, 7, 9, false}),
                    folder({5, "Archive", "/", FolderRole::archive, 2, 2}),
                    folder({6, "All", "/", FolderRole::allMail, 2, 2}),
                    folder({7, "Spam", "/", FolderRole::junk, 2, 2}),
                    folder({8, "Lists", "/", std::nullopt, 4, 4}),
                }),
                ElementsAre(Row{FolderRole::inbox, 3}, Row{FolderRole::drafts, 5}));
    // Trash goes in first and comes out second, so the rows do not follow the input order. A count
    // of 0 still gives a row.
    EXPECT_THAT(UnifiedBlock::rows({folder({1, "Trash", "/", FolderRole::trash, 1, 1}),
                                    folder({2, "Sent", "/", FolderRole::sent, 0, 8})}),
                ElementsAre(Row{FolderRole::sent, 0}, Row{FolderRole::trash, 1}));
}

TEST(UnifiedBlock, RowsAreIdentifiedByTheirUnifiedScope) {
    // The parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((Row{FolderRole::sent, 4}).id(), MailListScope::unified(FolderRole::sent));
    EXPECT_NE(MailListScope::unified(FolderRole::inbox), MailListScope::folder(3));
    // Folder 0 and the unified inbox hold the same payload fields inside but are different scopes.
    const std::unordered_set<MailListScope> scopes{MailListScope::folder(0),
                                                   MailListScope::unified(FolderRole::inbox),
                                                   MailListScope::unified(FolderRole::inbox)};
    // The unified inbox goes in twice and is kept once, so equality and hash must agree on it.
    EXPECT_EQ(scopes.size(), 2u);
}

TEST(UnreadInboxSum, AddsEveryInboxSelectableOrNot) {
    EXPECT_EQ(UnreadInboxSum::of({}), 0);
    // 3 + 0 + 4 = 7: the inbox that is not selectable still adds its 4, and the 50 of the folder
    // without a role stay out.
    EXPECT_EQ(UnreadInboxSum::of({folder({1, "INBOX", "/", FolderRole::inbox, 3}),
                                  folder({2, "INBOX", "/", FolderRole::inbox, -1}),
                                  folder({3, "INBOX", "/", FolderRole::inbox, 4, 4, false}),
                                  folder({4, "Lists", "/", std::nullopt, 50})}),
              7);
}

TEST(SidebarCount, SumsStopAtTheLargestCountInsteadOfOverflowing) {
    const auto inbox = [](int unread) { return folder({1, "INBOX", "/", FolderRole::inbox, unread}); };
    EXPECT_EQ(UnreadInboxSum::of({inbox(maxInt), inbox(1)}), maxInt);
    // The middle count must become 0 before it is added: maxInt - 1 + 0 + 1 is exactly maxInt,
    // whereas adding the raw minimum would give -2 and then -1.
    EXPECT_EQ(UnreadInboxSum::of({inbox(maxInt - 1), inbox(std::numeric_limits<int>::min()), inbox(1)}),
              maxInt);
    EXPECT_THAT(UnifiedBlock::rows({inbox(maxInt), inbox(maxInt)}),
                ElementsAre(Row{FolderRole::inbox, maxInt}));
    EXPECT_EQ(SidebarCount::added(5, -3), 5);
}

TEST(SidebarCount, DraftsCountTheirMessagesOthersTheirUnreadNeverBelowZero) {
    EXPECT_EQ(SidebarCount::of(folder({1, "Drafts", "/", FolderRole::drafts, 0, 5})), 5);
    // Drafts look at the message count alone: -2 becomes 0, and the 3 unread do not step in.
    EXPECT_EQ(SidebarCount::of(folder({1, "Drafts", "/", FolderRole::drafts, 3, -2})), 0);
    EXPECT_EQ(SidebarCount::of(folder({1, "Trash", "/", FolderRole::trash, 2, 9})), 2);
    EXPECT_EQ(SidebarCount::of(folder({1, "Lists", "/", std::nullopt, -4, 9})), 0);
}

TEST(FolderLabels, RolesHaveTitlesAndIconsOthersTheirName) {
    EXPECT_EQ(FolderLabels::title(FolderRole::junk), "Spam");
    EXPECT_EQ(FolderLabels::title(FolderRole::allMail), "All Mail");
    EXPECT_EQ(FolderLabels::icon(FolderRole::allMail), Icon::folder);
    EXPECT_EQ(FolderLabels::icon(FolderRole::junk), Icon::spam);
    EXPECT_EQ(FolderLabels::icon(std::nullopt), Icon::folder);
    // The role wins over the path, so a folder called Bin is shown as Trash; without a role the
    // last part of the path is the name.
    EXPECT_EQ(FolderLabels::shownName(folder({1, "[Gmail]/Bin", "/", FolderRole::trash}).folder), "Trash");
    EXPECT_EQ(FolderLabels::shownName(folder({1, "Projects/Alpha"}).folder), "Alpha");
}

TEST(SidebarRow, OnlyTheChosenRowOffersANewFolder) {
    using SidebarRow::NewFolder;
    const FolderRecord inbox = folder({1, "INBOX", "/", FolderRole::inbox}).folder;
    const FolderRecord trash = folder({2, "Trash", "/", FolderRole::trash}).folder;
    const FolderRecord lists = folder({3, "Lists"}).folder;
    const auto unifiedInbox = MailListScope::unified(FolderRole::inbox);
    const auto unifiedSent = MailListScope::unified(FolderRole::sent);
    // row and folder describe the row asked about, chosen is the scope selected at that time, and
    // offer is the expected result, where nullopt means no new folder.
    struct Case {
        const char* name;
        MailListScope row;
        std::optional<FolderRecord> folder;
        std::optional<MailListScope> chosen;
        std::optional<NewFolder> offer;
    };
    // An offer needs the row to be the chosen one. An inbox, unified or an account's own, then
    // offers the top level, and the other folders offer a place inside themselves. The unified
    // Sent row offers nothing, and neither does a folder scope that comes without its record.
    for (const Case& c : std::vector<Case>{
             {"nothing chosen", unifiedInbox, std::nullopt, std::nullopt, std::nullopt},
             {"unified inbox chosen", unifiedInbox, std::nullopt, unifiedInbox, NewFolder::atTopLevel()},
             {"unified sent chosen", unifiedSent, std::nullopt, unifiedSent, std::nullopt},
             {"another row chosen", unifiedInbox, std::nullopt, unifiedSent, std::nullopt},
             {"an account's inbox", MailListScope::folder(1), inbox, MailListScope::folder(1),
              NewFolder::atTopLevel()},
             {"a role folder", MailListScope::folder(2), trash, MailListScope::folder(2),
              NewFolder::inside(trash)},
             {"a folder without a role", MailListScope::folder(3), lists, MailListScope::folder(3),
              NewFolder::inside(lists)},
             {"another folder chosen", MailListScope::folder(3), lists, MailListScope::folder(2),
              std::nullopt},
             {"no folder record", MailListScope::folder(3), std::nullopt, MailListScope::folder(3),
              std::nullopt},
         })
        EXPECT_EQ(SidebarRow::newFolder(c.row, c.folder, c.chosen), c.offer) << c.name;
}

TEST(SidebarRow, HelpNamesWhereTheFolderGoesUnlessAReasonIsGiven) {
    using SidebarRow::NewFolder;
    const FolderRecord trash = folder({2, "[Gmail]/Bin", "/", FolderRole::trash}).folder;
    EXPECT_EQ(SidebarRow::newFolderHelp(NewFolder::atTopLevel(), std::nullopt), "New folder");
    EXPECT_EQ(SidebarRow::newFolderHelp(NewFolder::inside(folder({3, "Work/Lists"}).folder), std::nullopt),
              "New folder in Lists");
    EXPECT_EQ(SidebarRow::newFolderHelp(NewFolder::inside(trash), std::nullopt), "New folder in Trash");
    // A given reason replaces the whole help text, the folder's name included.
    EXPECT_EQ(SidebarRow::newFolderHelp(NewFolder::inside(trash), "New folders arrive in a later version."),
              "New folders arrive in a later version.");
}

} // namespace
} // namespace tolmo
