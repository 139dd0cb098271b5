/*
 * Decides where a row's plus button would create a folder and what its hover help says.
 */
#include "TolmoMail/Sidebar/SidebarRow.h"

#include "TolmoMail/Sidebar/FolderLabels.h"

namespace tolmo {

std::optional<SidebarRow::NewFolder> SidebarRow::newFolder(const MailListScope& row,
                                                           const std::optional<FolderRecord>& folder,
                                                           const std::optional<MailListScope>& chosen) {
    if (!chosen || *chosen != row)
        return std::nullopt;
    if (row.kind() == MailListScope::Kind::unified) {
        if (row.role() == FolderRole::inbox)
            return NewFolder::atTopLevel();
        return std::nullopt;
    }
    // A row of a single folder needs its record to name the place; without one it offers nothing.
    if (!folder)
        return std::nullopt;
    // Tested before the general case, which would put the new folder inside the inbox.
    if (folder->role == FolderRole::inbox)
        return NewFolder::atTopLevel();
    return NewFolder::inside(*folder);
}

std::string SidebarRow::newFolderHelp(const NewFolder& place,
                                      const std::optional<std::string>& unavailableReason) {
    // A reason replaces the place entirely; without one, a folder shown as "Work" gives "New
    // folder in Work".
    if (unavailableReason)
        return *unavailableReason;
    if (!place.folder())
        return "New folder";
    return "New folder in " + FolderLabels::shownName(*place.folder());
}

} // namespace tolmo
