/*
 * Filters and sorts one account's folders for the sidebar.
 */
#include "TolmoMail/Sidebar/SidebarFolders.h"

#include "TolmoCommon/LocalizedOrder.h"

#include <algorithm>

namespace tolmo {

std::vector<FolderSummary> SidebarFolders::ordered(std::vector<FolderSummary> folders) {
    std::erase_if(folders, [](const FolderSummary& summary) { return !summary.folder.isSelectable; });
    const LocalizedOrder order;
    std::stable_sort(folders.begin(), folders.end(), [&](const FolderSummary& a, const FolderSummary& b) {
        const auto& roleA = a.folder.role;
        const auto& roleB = b.folder.role;
        // With a role on either side the path is not compared: a folder with a role precedes one
        // without, and two with the same role are equal, which leaves them in input order.
        if (roleA || roleB)
            return roleA && (!roleB || *roleA < *roleB);
        return order.compare(a.folder.path, b.folder.path) < 0;
    });
    return folders;
}

} // namespace tolmo
