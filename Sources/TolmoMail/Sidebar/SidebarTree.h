#pragma once

// The mail sidebar's rows as a tree, computed afresh from the library's values: "Mailbox" with the
// unified rows (all accounts) or the chosen account's folders, then "Accounts" with one group per account
// (all accounts only). An account's folders end with its health line when it has one. Only unified and
// folder rows carry the list scope they choose; sections, account labels and health lines choose nothing.

#include "TolmoCommon/AccountHealth.h"
#include "TolmoCommon/Kit/Icon.h"
#include "TolmoMail/Scopes/AccountScope.h"
#include "TolmoMail/Scopes/MailListScope.h"
#include "TolmoStore/AccountRecord.h"
#include "TolmoStore/FolderSummary.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tolmo {

struct SidebarItem {
    enum class Kind { section, unified, folder, account, health };

    Kind kind;
    std::string title;
    std::optional<Icon> icon;
    int count = 0;                      // never negative; shown when not 0
    std::optional<MailListScope> scope; // what choosing the row shows
    std::int64_t id = 0;                // the account's id (account) or the folder's (folder)
    std::optional<FolderRecord> folder; // folder rows
    std::vector<SidebarItem> children;

    friend bool operator==(const SidebarItem&, const SidebarItem&) = default;
};

namespace SidebarTree {

inline constexpr std::string_view mailbox = "Mailbox";
inline constexpr std::string_view accountsSection = "Accounts";

struct Input {
    const std::vector<AccountRecord>& accounts;
    std::function<std::vector<FolderSummary>(std::int64_t accountID)> sidebarFolders;
    std::function<AccountHealthStatus(std::int64_t accountID)> health; // notTried for one without
    const AccountScope& accountScope;
};

// A scope naming an account that is not listed shows as all accounts.
std::vector<SidebarItem> items(const Input& input);

} // namespace SidebarTree
} // namespace tolmo
