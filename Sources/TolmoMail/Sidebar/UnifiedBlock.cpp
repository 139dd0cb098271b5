/*
 * Sums the folders of four roles into at most one row for each role.
 */
#include "TolmoMail/Sidebar/UnifiedBlock.h"

#include "TolmoMail/Sidebar/SidebarCount.h"

#include <initializer_list>

namespace tolmo {

std::vector<UnifiedBlock::Row> UnifiedBlock::rows(const std::vector<FolderSummary>& folders) {
    std::vector<Row> result;
    // This list fixes the order of the rows, whatever order the folders come in.
    for (FolderRole role : {FolderRole::inbox, FolderRole::sent, FolderRole::drafts, FolderRole::trash}) {
        bool found = false;
        int count = 0;
        for (const FolderSummary& summary : folders) {
            if (!summary.folder.isSelectable || summary.folder.role != role)
                continue;
            // Tracked apart from the count, so a role whose folders all count 0 still gets its
            // row.
            found = true;
            count = SidebarCount::added(count, SidebarCount::of(summary));
        }
        if (found)
            result.push_back({role, count});
    }
    return result;
}

} // namespace tolmo
