/*
 * Checks how a flat list of folders becomes the sidebar's tree and how it becomes a flat, sorted
 * list. The tree puts role folders first and nests the others by path, while the sorted list drops
 * folders that can't be selected and orders the rest by role and then by path. Trees are compared
 * as one line of text, so a wrong parent or a wrong order shows up directly in the failure
 * message.
 */
#include "FolderFixtures.h"
#include "TolmoMail/Sidebar/FolderOrder.h"
#include "TolmoMail/Sidebar/SidebarFolders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tolmo {
namespace {

using ::testing::ElementsAre;
using testing::folder;

// The tree as text: each node's path, its children in brackets.
std::string outline(const std::vector<FolderNode>& nodes) {
    // Siblings are parted by one space and children are added by recursion. A node with an empty
    // path prints nothing of its own, so "[/a]" reads as a root with path "" that holds "/a".
    std::string text;
    for (const FolderNode& node : nodes) {
        if (!text.empty())
            text += " ";
        text += node.summary.folder.path;
        if (!node.children.empty())
            text += "[" + outline(node.children) + "]";
    }
    return text;
}

std::string treeOf(const std::vector<FolderSummary>& folders) {
    return outline(FolderOrder::tree(folders));
}

// Nesting is for folders without a role. "Projects/Alpha/Docs" goes under "Projects/Alpha", while
// "INBOX/Receipts" stays at the top because its parent INBOX has a role and takes no children.
TEST(FolderOrder, RoleFoldersStayFlatAndFirstOthersNestByPath) {
    EXPECT_EQ(treeOf({}), "");
    EXPECT_EQ(
        treeOf({folder({1, "INBOX", "/", FolderRole::inbox}), folder({2, "Sent", "/", FolderRole::sent}),
                folder({3, "Projects"}), folder({4, "Projects/Alpha"}), folder({5, "Projects/Alpha/Docs"}),
                folder({6, "Projects/Beta"})}),
        "INBOX Sent Projects[Projects/Alpha[Projects/Alpha/Docs] Projects/Beta]");
    // Below a role folder is still the top level, after every role folder.
    EXPECT_EQ(treeOf({folder({1, "INBOX", "/", FolderRole::inbox}), folder({2, "INBOX/Receipts"}),
                      folder({3, "Trash", "/", FolderRole::trash})}),
              "INBOX Trash INBOX/Receipts");
    // Two folders of one role both show, in input order.
    EXPECT_EQ(treeOf({folder({1, "[Gmail]/Trash", "/", FolderRole::trash}),
                      folder({2, "Deleted", "/", FolderRole::trash})}),
              "[Gmail]/Trash Deleted");
}

// The parent path is whatever stands before the last occurrence of the folder's own delimiter, and
// only an exact match among the listed folders without a role counts. There is no climbing:
// "a/b/c" looks for "a/b" and, when that is not listed, becomes a root even though "a" exists.
TEST(FolderOrder, ParentsComeOnlyFromTheLastDelimiterOfListedRoleLessFolders) {
    struct Case {
        const char* name;
        std::vector<FolderSummary> folders;
        std::string tree;
    };
    // Each row varies one thing about the delimiter or the parent. For "/a" the parent path is "",
    // so it nests only when a folder with an empty path is listed; for "a/" it is "a".
    for (const Case& c : std::vector<Case>{
             {"a missing middle level makes a root", {folder({1, "a"}), folder({2, "a/b/c"})}, "a a/b/c"},
             {"the last delimiter decides",
              {folder({1, "a"}), folder({2, "a/b"}), folder({3, "a/b/c"})},
              "a[a/b[a/b/c]]"},
             {"no delimiter", {folder({1, "a"}), folder({2, "a/b", std::nullopt})}, "a a/b"},
             {"an empty delimiter", {folder({1, "a"}), folder({2, "a/b", ""})}, "a a/b"},
             {"each folder's own delimiter", {folder({1, "a"}), folder({2, "a.b", "."})}, "a[a.b]"},
             {"a delimiter longer than one character",
              {folder({1, "a"}), folder({2, "a::b", "::"})},
              "a[a::b]"},
             {"a trailing delimiter", {folder({1, "a"}), folder({2, "a/"})}, "a[a/]"},
             {"a leading delimiter without an empty path", {folder({1, "a"}), folder({2, "/a"})}, "a /a"},
             {"a leading delimiter under the empty path", {folder({1, ""}), folder({2, "/a"})}, "[/a]"},
             {"a role folder takes no children",
              {folder({1, "Notes", "/", FolderRole::archive}), folder({2, "Notes/2024"})},
              "Notes Notes/2024"},
             {"a child listed before its parent", {folder({2, "a/b"}), folder({1, "a"})}, "a[a/b]"},
         })
        EXPECT_EQ(treeOf(c.folders), c.tree) << c.name;
}

// Folder "a/b" has an id but goes too, because its parent is listed and left out. That differs
// from a parent that is not listed at all, where the child becomes a root.
TEST(FolderOrder, FoldersWithoutAnIdAreLeftOutWithTheirDescendants) {
    EXPECT_EQ(treeOf({folder({std::nullopt, "INBOX", "/", FolderRole::inbox}), folder({std::nullopt, "a"}),
                      folder({2, "a/b"}), folder({3, "c"})}),
              "c");
}

TEST(FolderOrder, EachFolderIdGivesOneNode) {
    // A path listed twice: its children show under the first copy only.
    auto tree =
        FolderOrder::tree({folder({1, "a"}), folder({2, "a"}), folder({3, "a/b"}), folder({4, "a/b/c"})});
    // Both copies of "a" are kept since their ids differ, yet "a/b" appears once. Attaching it to
    // each copy would give two nodes for id 3.
    EXPECT_EQ(outline(tree), "a[a/b[a/b/c]] a");
    // The outline can't tell the two copies apart, so the ids show that the one holding the
    // children is the first in the input.
    EXPECT_EQ(tree[0].id, 1);
    EXPECT_EQ(tree[1].id, 2);
    // The same folder twice, a role folder among them, and a role folder with a role-less twin path.
    EXPECT_EQ(
        treeOf({folder({1, "INBOX", "/", FolderRole::inbox}), folder({1, "INBOX", "/", FolderRole::inbox}),
                folder({5, "x"}), folder({5, "x"}), folder({6, "x/y"})}),
        "INBOX x[x/y]");
}

TEST(FolderOrder, NodesCarryTheirSummaryAndScope) {
    auto tree = FolderOrder::tree({folder({7, "a", "/", std::nullopt, 3, 9}), folder({8, "a/b"})});
    // Stops the test here on a wrong size, because the lines below index into the vector.
    ASSERT_EQ(tree.size(), 1u);
    // The counts 3 and 9 differ from the defaults, so a summary rebuilt without them would not
    // compare equal.
    EXPECT_EQ(tree[0].summary, folder({7, "a", "/", std::nullopt, 3, 9}));
    EXPECT_EQ(tree[0].scope(), MailListScope::folder(7));
    EXPECT_EQ(tree[0].children[0].scope(), MailListScope::folder(8));
}

// Keeps the order of the input, which is what the sorting test compares.
std::vector<std::string> pathsOf(const std::vector<FolderSummary>& folders) {
    std::vector<std::string> paths;
    for (const FolderSummary& summary : folders)
        paths.push_back(summary.folder.path);
    return paths;
}

// A folder that can't be selected is dropped even if it has a role, as "Old" is. Paths compare
// without regard to case and with digits read as numbers, so "projects2" comes before
// "Projects10". Folders of one role are not sorted by path: "B" stays ahead of "A".
TEST(SidebarFolders, SelectableOnlyRolesFirstThenPathsLikeFileNames) {
    EXPECT_THAT(
        pathsOf(SidebarFolders::ordered({
            folder({1, "Projects10"}),
            folder({2, "[Gmail]/Trash", "/", FolderRole::trash}),
            folder({3, "projects2"}),
            folder({4, "[Gmail]", "/", std::nullopt, 0, 0, false}),
            folder({5, "INBOX", "/", FolderRole::inbox}),
            folder({6, "Archive"}),
            folder({7, "[Gmail]/Sent Mail", "/", FolderRole::sent}),
            folder({8, "Old", "/", FolderRole::drafts, 0, 0, false}),
        })),
        ElementsAre("INBOX", "[Gmail]/Sent Mail", "[Gmail]/Trash", "Archive", "projects2", "Projects10"));
    // Equal keys keep their input order.
    EXPECT_THAT(pathsOf(SidebarFolders::ordered({folder({1, "B", "/", FolderRole::inbox}),
                                                 folder({2, "A", "/", FolderRole::inbox}), folder({3, "x"}),
                                                 folder({4, "X"})})),
                ElementsAre("B", "A", "x", "X"));
}

} // namespace
} // namespace tolmo
