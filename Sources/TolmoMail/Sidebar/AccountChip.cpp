/*
 * Builds the chip's menu and the text on its face from the account list passed to each call. Menu
 * entries hold only a kind and a scope, and account names are looked up when a title is asked for,
 * so items and title should be given the same list. An entry whose account has left the list then
 * has no title, and its caption falls back to all accounts.
 */
#include "TolmoMail/Sidebar/AccountChip.h"

#include <algorithm>

namespace tolmo {
namespace {

const AccountRecord* listed(const std::vector<AccountRecord>& accounts, std::optional<std::int64_t> id) {
    // Without this test an empty id would compare equal to that of an account without one, and the
    // all-accounts scope would show that account. The returned pointer points into the list and is
    // valid only while the list is unchanged.
    if (!id)
        return nullptr;
    auto found = std::find_if(accounts.begin(), accounts.end(),
                              [&](const AccountRecord& account) { return account.id == id; });
    return found == accounts.end() ? nullptr : &*found;
}

} // namespace

std::vector<AccountChip::Item> AccountChip::items(const std::vector<AccountRecord>& accounts) {
    // Accounts with ids 3 and 7 give seven entries: all accounts, 3, 7, the divider and the three
    // commands.
    std::vector<Item> result{Item::scope(AccountScope::all())};
    for (const AccountRecord& account : accounts)
        if (account.id)
            result.push_back(Item::scope(AccountScope::account(*account.id)));
    result.insert(result.end(),
                  {Item::divider(), Item::settings(), Item::manageAccounts(), Item::keyboardShortcuts()});
    return result;
}

std::optional<std::string> AccountChip::title(const Item& item, const std::vector<AccountRecord>& accounts) {
    switch (item.kind()) {
    case Item::Kind::scope:
        if (item.accountScope()->kind() == AccountScope::Kind::all)
            return "All Accounts";
        if (const AccountRecord* account = listed(accounts, item.accountScope()->accountID()))
            return account->shownName();
        return std::nullopt;
    case Item::Kind::divider:
        return std::nullopt;
    case Item::Kind::settings:
        return "Settings\u2026";
    case Item::Kind::manageAccounts:
        return "Manage Accounts\u2026";
    case Item::Kind::keyboardShortcuts:
        return "Keyboard Shortcuts";
    }
    return std::nullopt;
}

AccountChip::Caption AccountChip::caption(const AccountScope& scope,
                                          const std::vector<AccountRecord>& accounts) {
    if (const AccountRecord* account = listed(accounts, scope.accountID()))
        return {account->shownName(), account->address, account->address};
    // Counts the whole list, including accounts without an id that the menu leaves out; an empty
    // list reads "0 accounts".
    const std::string detail =
        accounts.size() == 1 ? "1 account" : std::to_string(accounts.size()) + " accounts";
    return {"All Accounts", detail, std::nullopt};
}

} // namespace tolmo
