#pragma once

#include "TolmoStore/FolderSummary.h"

#include <vector>

namespace tolmo::SidebarFolders {

// The folders the sidebar shows of one account: the selectable ones, those with a role first in role
// order, then the others by path in the user's localized order. Equal keys keep their input order.
std::vector<FolderSummary> ordered(std::vector<FolderSummary> folders);

} // namespace tolmo::SidebarFolders
