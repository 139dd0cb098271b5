#pragma once

// What the account chip reads (the accounts, the account scope) and the one thing it asks (a choice of
// scope): the library and the viewer in the window (LibraryChipSource), fixed values in the widget tests.

#include "TolmoCommon/ChangeSignal.h"
#include "TolmoMail/Scopes/AccountScope.h"
#include "TolmoStore/AccountRecord.h"

#include <vector>

namespace tolmo {

class MailLibrary;
class MailViewer;

class AccountChipSource {
public:
    virtual ~AccountChipSource() = default;
    virtual const std::vector<AccountRecord>& accounts() const = 0;
    virtual const AccountScope& accountScope() const = 0;
    virtual void chooseAccount(AccountScope scope) = 0;
    virtual ChangeSignal& accountChanges() = 0;
    virtual ChangeSignal& scopeChanges() = 0;
};

class LibraryChipSource final : public AccountChipSource {
public:
    LibraryChipSource(MailLibrary& library, MailViewer& viewer) : library_(library), viewer_(viewer) {}

    const std::vector<AccountRecord>& accounts() const override;
    const AccountScope& accountScope() const override;
    void chooseAccount(AccountScope scope) override;
    ChangeSignal& accountChanges() override;
    ChangeSignal& scopeChanges() override;

private:
    MailLibrary& library_;
    MailViewer& viewer_;
};

} // namespace tolmo
