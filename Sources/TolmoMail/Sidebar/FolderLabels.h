#pragma once

// How the sidebar names and draws a folder or a role: the same for the unified rows and folder rows.

#include "TolmoCommon/Kit/Icon.h"
#include "TolmoStore/FolderRecord.h"

#include <optional>
#include <string>
#include <string_view>

namespace tolmo::FolderLabels {

// "Inbox", "Sent", "Drafts", "Archive", "All Mail", "Spam", "Trash".
std::string_view title(FolderRole role);
// The folder icon for a folder without a role.
Icon icon(std::optional<FolderRole> role);
// The role's title, else the folder's own name.
std::string shownName(const FolderRecord& folder);

} // namespace tolmo::FolderLabels
