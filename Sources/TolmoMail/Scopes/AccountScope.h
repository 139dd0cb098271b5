#pragma once

// Which accounts the mail views cover: every account, or one.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace tolmo {

class AccountScope {
public:
    enum class Kind { all, account };

    static AccountScope all() { return AccountScope(Kind::all, 0); }
    static AccountScope account(std::int64_t accountID) { return AccountScope(Kind::account, accountID); }

    Kind kind() const { return kind_; }
    // Present for one account only.
    std::optional<std::int64_t> accountID() const {
        return kind_ == Kind::account ? std::optional(accountID_) : std::nullopt;
    }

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
