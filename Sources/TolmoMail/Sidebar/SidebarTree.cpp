/*
 * Builds the sidebar's rows from the input and keeps nothing between calls. items picks the
 * layout: a chosen account that is listed gives one section with its folders, anything else gives
 * the unified rows followed by a group for each account. Both layouts take an account's rows from
 * the same helper, which turns the folder tree into nested items and appends the health line.
 */
#include "TolmoMail/Sidebar/SidebarTree.h"

#include "TolmoMail/Sidebar/AccountHealthLine.h"
#include "TolmoMail/Sidebar/FolderLabels.h"
#include "TolmoMail/Sidebar/FolderOrder.h"
#include "TolmoMail/Sidebar/SidebarCount.h"
#include "TolmoMail/Sidebar/UnifiedBlock.h"

#include <algorithm>

namespace tolmo::SidebarTree {
namespace {

// Recurses through the children, so the items nest as deep as the folder tree. A row's count is
// its own folder's and leaves out those of its subfolders.
SidebarItem folderItem(const FolderNode& node) {
    SidebarItem item{SidebarItem::Kind::folder,
                     FolderLabels::shownName(node.summary.folder),
                     FolderLabels::icon(node.summary.folder.role),
                     SidebarCount::of(node.summary),
                     node.scope(),
                     node.id,
                     node.summary.folder,
                     {}};
    for (const auto& child : node.children)
        item.children.push_back(folderItem(child));
    return item;
}

std::vector<SidebarItem> folders(const Input& input, std::int64_t accountID) {
    std::vector<SidebarItem> items;
    for (const auto& node : FolderOrder::tree(input.sidebarFolders(accountID)))
        items.push_back(folderItem(node));
    // The line appears only when the status yields a sentence. Its id is the account's, whereas
    // the folder rows beside it carry folder ids.
    if (const auto sentence = AccountHealthLine::text(input.health(accountID)))
        items.push_back(
            {SidebarItem::Kind::health, *sentence, Icon::alert, 0, std::nullopt, accountID, {}, {}});
    return items;
}

std::vector<SidebarItem> unified(const Input& input) {
    std::vector<FolderSummary> all;
    // Folders are looked up by account id, so a record without an id adds nothing.
    for (const auto& account : input.accounts)
        if (account.id) {
            auto summaries = input.sidebarFolders(*account.id);
            all.insert(all.end(), summaries.begin(), summaries.end());
        }
    std::vector<SidebarItem> items;
    // The folders are joined before they are counted, so inboxes with 3 and 4 unread messages give
    // one row showing 7. The row's id stays 0, as it belongs to no single account or folder; its
    // scope identifies it.
    for (const auto& row : UnifiedBlock::rows(all))
        items.push_back({SidebarItem::Kind::unified,
                         std::string(FolderLabels::title(row.role)),
                         FolderLabels::icon(row.role),
                         row.count,
                         row.id(),
                         0,
                         {},
                         {}});
    return items;
}

SidebarItem section(std::string_view title, std::vector<SidebarItem> children) {
    return {SidebarItem::Kind::section, std::string(title), std::nullopt, 0, std::nullopt, 0, {},
            std::move(children)};
}

} // namespace

std::vector<SidebarItem> items(const Input& input) {
    const auto chosen = input.accountScope.accountID();
    // `chosen` is tested first: when empty it would equal the missing id of a record without one,
    // and it is dereferenced below.
    const bool oneAccount = chosen && std::ranges::any_of(input.accounts, [&](const AccountRecord& account) {
                                return account.id == chosen;
                            });
    if (oneAccount)
        return {section(mailbox, folders(input, *chosen))};

    std::vector<SidebarItem> groups;
    // A group is labelled with the display name, or the address when there is none. Its own count
    // stays 0; the counts stand on the folder rows inside it.
    for (const auto& account : input.accounts)
        if (account.id)
            groups.push_back({SidebarItem::Kind::account,
                              account.displayName.value_or(account.address),
                              std::nullopt,
                              0,
                              std::nullopt,
                              *account.id,
                              {},
                              folders(input, *account.id)});
    // Both sections are returned even when they have no children, as with an empty account list.
    return {section(mailbox, unified(input)), section(accountsSection, std::move(groups))};
}

} // namespace tolmo::SidebarTree
