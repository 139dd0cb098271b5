/*
 * Turns folder roles into fixed titles and icons. The switches have no default case, so a compiler
 * that warns about unhandled enumerators can point here when a role is added; the returns after
 * them serve values outside the listed roles.
 */
#include "TolmoMail/Sidebar/FolderLabels.h"

namespace tolmo {

std::string_view FolderLabels::title(FolderRole role) {
    switch (role) {
    case FolderRole::inbox:
        return "Inbox";
    case FolderRole::sent:
        return "Sent";
    case FolderRole::drafts:
        return "Drafts";
    case FolderRole::archive:
        return "Archive";
    case FolderRole::allMail:
        return "All Mail";
    case FolderRole::junk:
        return "Spam";
    case FolderRole::trash:
        return "Trash";
    }
    return "";
}

Icon FolderLabels::icon(std::optional<FolderRole> role) {
    if (!role)
        return Icon::folder;
    switch (*role) {
    case FolderRole::inbox:
        return Icon::inbox;
    case FolderRole::sent:
        return Icon::sent;
    case FolderRole::drafts:
        return Icon::drafts;
    case FolderRole::archive:
        return Icon::archive;
    case FolderRole::allMail:
        // All Mail shares the plain folder icon with folders that have no role.
        return Icon::folder;
    case FolderRole::junk:
        return Icon::spam;
    case FolderRole::trash:
        return Icon::trash;
    }
    return Icon::folder;
}

std::string FolderLabels::shownName(const FolderRecord& folder) {
    // The role wins over the stored name: a folder named "Sent Items" with the sent role shows as
    // "Sent".
    return folder.role ? std::string(title(*folder.role)) : folder.name;
}

} // namespace tolmo
