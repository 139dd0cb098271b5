/*
 * Finds the inbox list for an account scope from folder summaries keyed by account id, with one
 * test of role and selectability for both kinds of scope.
 */
#include "TolmoMail/Scopes/AccountScope.h"

namespace tolmo {

namespace {

bool isSelectableInbox(const FolderSummary& summary) {
    return summary.folder.role == FolderRole::inbox && summary.folder.isSelectable;
}

} // namespace

std::optional<MailListScope>
AccountScope::inbox(const std::map<std::int64_t, std::vector<FolderSummary>>& folders) const {
    if (kind_ == Kind::all) {
        // One selectable inbox in any account is enough, and its id is not checked because the
        // unified scope carries only the role.
        for (const auto& [id, summaries] : folders)
            if (std::any_of(summaries.begin(), summaries.end(), isSelectableInbox))
                return MailListScope::unified(FolderRole::inbox);
        return std::nullopt;
    }
    auto found = folders.find(accountID_);
    if (found == folders.end())
        return std::nullopt;
    auto inbox = std::find_if(found->second.begin(), found->second.end(), isSelectableInbox);
    // A folder scope needs an id, so a first match without one gives nothing; later inboxes are
    // not tried.
    if (inbox == found->second.end() || !inbox->folder.id)
        return std::nullopt;
    return MailListScope::folder(*inbox->folder.id);
}

} // namespace tolmo
