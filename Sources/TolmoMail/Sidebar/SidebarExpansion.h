#pragma once

// Which account groups and folders of the mail sidebar are open, kept across launches in two settings.
// Lives on the main thread.

#include "TolmoCommon/ChangeSignal.h"
#include "TolmoCommon/SettingsStore.h"
#include "TolmoStore/FolderSummary.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tolmo {

class SidebarExpansion {
public:
    using IDs = std::set<std::int64_t>;

    // Reads both settings; junk in them stays stored until the next write.
    explicit SidebarExpansion(SettingsStore settings);

    const IDs& openAccounts() const { return openAccounts_; }
    const IDs& openFolders() const { return openFolders_; }
    bool isAccountOpen(std::int64_t accountID) const { return openAccounts_.contains(accountID); }
    bool isFolderOpen(std::int64_t folderID) const { return openFolders_.contains(folderID); }

    // Writes the setting on every call; observers hear only of a change.
    void setAccountOpen(bool open, std::int64_t accountID);
    void setFolderOpen(bool open, std::int64_t folderID);

    // Forgets open accounts that are gone once the account list has arrived, and open folders that are
    // gone once every current account's folders have arrived.
    void dropStale(bool accountsRead, const std::vector<std::int64_t>& accounts,
                   const std::map<std::int64_t, std::vector<FolderSummary>>& folders);

    // The stored form: positive ids in ascending order, in decimal, joined by ",". Reading skips empty
    // pieces and drops what is not a signed 64-bit decimal ("+" allowed, no blanks) or not positive.
    static IDs ids(std::string_view stored);
    static std::string stored(const IDs& ids);

    ChangeSignal openAccountsChanged;
    ChangeSignal openFoldersChanged;

private:
    void assign(IDs& field, IDs value, const Setting<std::string>& setting, const ChangeSignal& changed);

    SettingsStore settings_;
    IDs openAccounts_;
    IDs openFolders_;
};

} // namespace tolmo
