#pragma once

// The rules of the account chip at the top of the mail sidebar: its menu's entries, their titles, and
// what its face shows for the chosen account scope.

#include "TolmoMail/Scopes/AccountScope.h"
#include "TolmoStore/AccountRecord.h"

#include <optional>
#include <string>
#include <vector>

namespace tolmo::AccountChip {

class Item {
public:
    enum class Kind { scope, divider, settings, manageAccounts, keyboardShortcuts };

    static Item scope(AccountScope scope) { return Item(Kind::scope, scope); }
    static Item divider() { return Item(Kind::divider); }
    static Item settings() { return Item(Kind::settings); }
    static Item manageAccounts() { return Item(Kind::manageAccounts); }
    static Item keyboardShortcuts() { return Item(Kind::keyboardShortcuts); }

    Kind kind() const { return kind_; }
    // Present for a scope entry only.
    const std::optional<AccountScope>& accountScope() const { return scope_; }

    friend bool operator==(const Item&, const Item&) = default;

private:
    explicit Item(Kind kind, std::optional<AccountScope> scope = std::nullopt) : kind_(kind), scope_(scope) {}
    Kind kind_;
    std::optional<AccountScope> scope_;
};

struct Caption {
    std::string title;
    std::string detail;
    std::optional<std::string> address; // only when one account is chosen and listed

    friend bool operator==(const Caption&, const Caption&) = default;
};

// All accounts, each account that has an id in list order, then the divider and the three commands.
std::vector<Item> items(const std::vector<AccountRecord>& accounts);
// Nothing for the divider and for an account that is not listed.
std::optional<std::string> title(const Item& item, const std::vector<AccountRecord>& accounts);
// A scope naming an account that is not listed shows as all accounts.
Caption caption(const AccountScope& scope, const std::vector<AccountRecord>& accounts);

} // namespace tolmo::AccountChip
