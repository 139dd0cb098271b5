#pragma once

#include "TolmoStore/FolderSummary.h"

#include <vector>

namespace tolmo::UnreadInboxSum {

// The unread mail of every inbox, selectable or not: what the unread badge shows.
int of(const std::vector<FolderSummary>& folders);

} // namespace tolmo::UnreadInboxSum
