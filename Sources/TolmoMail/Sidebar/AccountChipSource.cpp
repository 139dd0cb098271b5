/*
 * Joins two objects behind the chip's one interface: the accounts and their signal come from the
 * library, the scope, its choice and its signal from the viewer. Both are held by reference and
 * must outlive this object.
 */
#include "TolmoMail/Sidebar/AccountChipSource.h"

#include "TolmoMail/Engine/MailLibrary.h"
#include "TolmoMail/Viewer/MailViewer.h"

namespace tolmo {

const std::vector<AccountRecord>& LibraryChipSource::accounts() const {
    return library_.accounts();
}

const AccountScope& LibraryChipSource::accountScope() const {
    return viewer_.accountScope();
}

void LibraryChipSource::chooseAccount(AccountScope scope) {
    viewer_.chooseAccount(scope);
}

ChangeSignal& LibraryChipSource::accountChanges() {
    return library_.changes();
}

ChangeSignal& LibraryChipSource::scopeChanges() {
    return viewer_.changes(MailViewer::Field::accountScope);
}

} // namespace tolmo
