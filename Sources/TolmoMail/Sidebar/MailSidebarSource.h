#pragma once

// What the mail sidebar reads of the library and the viewer, and the list scope it writes: the library
// and the viewer in the window (LibrarySidebarSource), fixed values in the widget tests and the pictures.

#include "TolmoCommon/AccountHealth.h"
#include "TolmoCommon/ChangeSignal.h"
#include "TolmoMail/Scopes/AccountScope.h"
#include "TolmoMail/Scopes/MailListScope.h"
#include "TolmoStore/AccountRecord.h"
#include "TolmoStore/FolderSummary.h"

#include <map>
#include <optional>
#include <vector>

namespace tolmo {

class MailLibrary;
class MailViewer;

class MailSidebarSource {
public:
    virtual ~MailSidebarSource() = default;

    virtual const std::vector<AccountRecord>& accounts() const = 0;
    virtual bool accountsRead() const = 0;
    virtual const std::map<std::int64_t, std::vector<FolderSummary>>& folders() const = 0;
    virtual std::vector<FolderSummary> sidebarFolders(std::int64_t accountID) const = 0;
    // notTried for an account without an entry.
    virtual AccountHealthStatus health(std::int64_t accountID) const = 0;
    virtual const AccountScope& accountScope() const = 0;
    virtual const std::optional<MailListScope>& scope() const = 0;
    virtual void setScope(std::optional<MailListScope> scope) = 0;

    // The accounts, their folders or their health changed.
    virtual ChangeSignal& libraryChanges() = 0;
    virtual ChangeSignal& accountScopeChanges() = 0;
    virtual ChangeSignal& scopeChanges() = 0;
};

class LibrarySidebarSource final : public MailSidebarSource {
public:
    LibrarySidebarSource(MailLibrary& library, MailViewer& viewer) : library_(library), viewer_(viewer) {}

    const std::vector<AccountRecord>& accounts() const override;
    bool accountsRead() const override;
    const std::map<std::int64_t, std::vector<FolderSummary>>& folders() const override;
    std::vector<FolderSummary> sidebarFolders(std::int64_t accountID) const override;
    AccountHealthStatus health(std::int64_t accountID) const override;
    const AccountScope& accountScope() const override;
    const std::optional<MailListScope>& scope() const override;
    void setScope(std::optional<MailListScope> scope) override;
    ChangeSignal& libraryChanges() override;
    ChangeSignal& accountScopeChanges() override;
    ChangeSignal& scopeChanges() override;

private:
    MailLibrary& library_;
    MailViewer& viewer_;
};

} // namespace tolmo
