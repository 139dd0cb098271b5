/*
 * Forwards the sidebar's questions: accounts, folders and health come from the library, the
 * account scope and the list scope from the viewer. Nothing is cached here, so an answer is as
 * current as the object behind it. Both objects are held by plain reference and must outlive this
 * one.
 */
#include "TolmoMail/Sidebar/MailSidebarSource.h"

#include "TolmoMail/Engine/MailLibrary.h"
#include "TolmoMail/Viewer/MailViewer.h"

namespace tolmo {

const std::vector<AccountRecord>& LibrarySidebarSource::accounts() const {
    return library_.accounts();
}

bool LibrarySidebarSource::accountsRead() const {
    return library_.accountsRead();
}

const std::map<std::int64_t, std::vector<FolderSummary>>& LibrarySidebarSource::folders() const {
    return library_.folders();
}

std::vector<FolderSummary> LibrarySidebarSource::sidebarFolders(std::int64_t accountID) const {
    return library_.sidebarFolders(accountID);
}

AccountHealthStatus LibrarySidebarSource::health(std::int64_t accountID) const {
    const auto found = library_.health().find(accountID);
    return found == library_.health().end() ? AccountHealthStatus::notTried() : found->second;
}

const AccountScope& LibrarySidebarSource::accountScope() const {
    return viewer_.accountScope();
}

const std::optional<MailListScope>& LibrarySidebarSource::scope() const {
    return viewer_.scope();
}

void LibrarySidebarSource::setScope(std::optional<MailListScope> scope) {
    // The viewer's setter returns early for an equal scope, so choosing the open row again
    // restarts nothing.
    viewer_.setScope(std::move(scope));
}

ChangeSignal& LibrarySidebarSource::libraryChanges() {
    return library_.changes();
}

ChangeSignal& LibrarySidebarSource::accountScopeChanges() {
    return viewer_.changes(MailViewer::Field::accountScope);
}

ChangeSignal& LibrarySidebarSource::scopeChanges() {
    return viewer_.changes(MailViewer::Field::scope);
}

} // namespace tolmo
