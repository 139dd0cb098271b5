/*
 * Sums the unread counts of the inboxes; a negative count adds nothing, and the sum stops at the
 * largest int.
 */
#include "TolmoMail/Sidebar/UnreadInboxSum.h"

#include "TolmoMail/Sidebar/SidebarCount.h"

namespace tolmo {

int UnreadInboxSum::of(const std::vector<FolderSummary>& folders) {
    int sum = 0;
    for (const FolderSummary& summary : folders)
        if (summary.folder.role == FolderRole::inbox)
            sum = SidebarCount::added(sum, summary.unreadCount);
    return sum;
}

} // namespace tolmo
