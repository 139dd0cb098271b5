/*
 * Maps the mail enums to text and back through one table per enum, so both directions read the
 * same pairs. rawValue and fromRawValue only choose the table for the shared linear searches. A
 * new enumerator needs a row in its table, or it has no text and cannot be read back.
 */
#include "TolmoShared/MailValues.h"

#include <utility>

namespace tolmo {
namespace {

template <typename E, std::size_t N>
std::optional<E> lookUp(const std::array<std::pair<E, std::string_view>, N>& table, std::string_view text) {
    for (const auto& [value, raw] : table)
        if (raw == text) return value;
    return std::nullopt;
}

template <typename E, std::size_t N>
std::string_view rawOf(const std::array<std::pair<E, std::string_view>, N>& table, E value) {
    for (const auto& [candidate, raw] : table)
        if (candidate == value) return raw;
    // A value without a row gives an empty view, not an error.
    return {};
}

constexpr std::array<std::pair<AccountKind, std::string_view>, 2> accountKinds{{
    {AccountKind::gmail, "gmail"},
    {AccountKind::imap, "imap"},
}};

constexpr std::array<std::pair<TransportSecurity, std::string_view>, 2> securities{{
    {TransportSecurity::tls, "tls"},
    {TransportSecurity::startTLS, "startTLS"},
}};

// The size must match the number of rows: with a row too few the code still compiles, and the last
// pair becomes `inbox` with empty text.
constexpr std::array<std::pair<FolderRole, std::string_view>, 7> folderRoles{{
    {FolderRole::inbox, "inbox"},
    {FolderRole::sent, "sent"},
    {FolderRole::drafts, "drafts"},
    {FolderRole::archive, "archive"},
    {FolderRole::allMail, "allMail"},
    {FolderRole::junk, "junk"},
    {FolderRole::trash, "trash"},
}};

} // namespace

std::string_view rawValue(AccountKind kind) { return rawOf(accountKinds, kind); }
std::string_view rawValue(TransportSecurity security) { return rawOf(securities, security); }
std::string_view rawValue(FolderRole role) { return rawOf(folderRoles, role); }

template <> std::optional<AccountKind> fromRawValue<AccountKind>(std::string_view text) {
    return lookUp(accountKinds, text);
}
template <> std::optional<TransportSecurity> fromRawValue<TransportSecurity>(std::string_view text) {
    return lookUp(securities, text);
}
template <> std::optional<FolderRole> fromRawValue<FolderRole>(std::string_view text) {
    return lookUp(folderRoles, text);
}

// Both cases have a `user`, so one generic lambda serves them. Its explicit return type matters: a
// deduced one would copy the string and leave the returned reference dangling.
const std::string& credentialUser(const MailCredential& credential) {
    return std::visit([](const auto& c) -> const std::string& { return c.user; }, credential);
}

} // namespace tolmo
