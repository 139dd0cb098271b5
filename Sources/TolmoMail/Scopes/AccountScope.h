#pragma once

// Which accounts the mail views cover: every account, or one.

#include "TolmoMail/Scopes/MailListScope.h"
#include "TolmoStore/FolderSummary.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tolmo {

class AccountScope {
public:
    enum class Kind { all, account };

    static AccountScope all() { return AccountScope(Kind::all, 0); }
    static AccountScope account(std::int64_t accountID) { return AccountScope(Kind::account, accountID); }
    // From the form kept in "mail.list.account": none is every account.
    static AccountScope fromStored(std::optional<std::int64_t> stored) {
        return stored ? account(*stored) : all();
    }

    Kind kind() const { return kind_; }
    // Present for one account only.
    std::optional<std::int64_t> accountID() const {
        return kind_ == Kind::account ? std::optional(accountID_) : std::nullopt;
    }
    std::optional<std::int64_t> stored() const { return accountID(); }

    // Itself while its account is among `accountIDs`; every account once it is gone.
    template <class IDs> AccountScope standing(const IDs& accountIDs) const {
        if (kind_ == Kind::all)
            return *this;
        const bool present = std::any_of(std::begin(accountIDs), std::end(accountIDs),
                                         [this](std::int64_t id) { return id == accountID_; });
        return present ? *this : all();
    }

    // The list of this scope's inbox, when a selectable one exists: the account's own, or the unified
    // inbox when any account has one.
    std::optional<MailListScope>
    inbox(const std::map<std::int64_t, std::vector<FolderSummary>>& folders) const;

    friend bool operator==(const AccountScope&, const AccountScope&) = default;

private:
    AccountScope(Kind kind, std::int64_t accountID) : kind_(kind), accountID_(accountID) {}

    Kind kind_;
    std::int64_t accountID_; // 0 for all accounts
};

} // namespace tolmo

template <> struct std::hash<tolmo::AccountScope> {
    std::size_t operator()(const tolmo::AccountScope& scope) const noexcept {
        return std::size_t(scope.kind()) * 0x9E3779B97F4A7C15ull ^
               std::hash<std::int64_t>{}(scope.accountID().value_or(0));
    }
};
