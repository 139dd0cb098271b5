/*
 * Picks the folder a delete or an archive moves to by role, not by name; of two folders with the
 * same role, the earlier in the list wins.
 */
#include "TolmoMail/Engine/Actions/ActionDestination.h"

#include <algorithm>

namespace tolmo {
namespace {

std::optional<FolderRecord> firstWithRole(FolderRole role, const std::vector<FolderRecord>& folders) {
    auto found = std::find_if(folders.begin(), folders.end(),
                              [role](const FolderRecord& folder) { return folder.role == role; });
    if (found == folders.end())
        return std::nullopt;
    return *found;
}

} // namespace

std::optional<FolderRecord> destinationFolder(ActionDestination destination,
                                              const std::vector<FolderRecord>& folders) {
    // A deletion has no second choice: without a Trash the result is empty.
    if (destination == ActionDestination::deletion)
        return firstWithRole(FolderRole::trash, folders);
    if (auto archive = firstWithRole(FolderRole::archive, folders))
        return archive;
    return firstWithRole(FolderRole::allMail, folders);
}

} // namespace tolmo
