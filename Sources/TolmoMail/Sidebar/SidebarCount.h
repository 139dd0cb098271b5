#pragma once

// The counts the sidebar shows. Stored counts may be negative (a server's odd answer) or large; a row
// never shows a negative number, and sums stop at the largest int instead of overflowing.

#include "TolmoStore/FolderSummary.h"

namespace tolmo::SidebarCount {

// A negative count as 0.
inline int shown(int count) {
    return count < 0 ? 0 : count;
}

// The drafts folder counts its messages, every other folder its unread ones.
inline int of(const FolderSummary& summary) {
    return shown(summary.folder.role == FolderRole::drafts ? summary.totalCount : summary.unreadCount);
}

// `sum` (never negative) plus `count` taken as shown.
int added(int sum, int count);

} // namespace tolmo::SidebarCount
