/*
 * Defines the plain values that describe a mail account, a message's flags and a login. Three of
 * the enums have a text form, reached through rawValue and fromRawValue. A MailLogin carries one
 * MailCredential, which holds either a token or a password, and credentialUser reads the user name
 * from both kinds.
 */
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tolmo {

enum class AccountKind { gmail, imap };
enum class TransportSecurity { tls, startTLS };

// Declared in the order of allCases: the enumerators compare by position.
enum class FolderRole { inbox, sent, drafts, archive, allMail, junk, trash };
// Nothing ties this list to the enum, so a new role must be added here by hand and the size
// raised.
inline constexpr std::array<FolderRole, 7> allFolderRoles{FolderRole::inbox,   FolderRole::sent,
                                                           FolderRole::drafts,  FolderRole::archive,
                                                           FolderRole::allMail, FolderRole::junk,
                                                           FolderRole::trash};

enum class ConnectStep { connecting, authenticating };

std::string_view rawValue(AccountKind kind);
std::string_view rawValue(TransportSecurity security);
std::string_view rawValue(FolderRole role);

// The case whose raw text equals `text` exactly (case-sensitive).
template <typename E> std::optional<E> fromRawValue(std::string_view text);
// The general template has no body here; these declarations tell callers which specialisations
// exist.
template <> std::optional<AccountKind> fromRawValue<AccountKind>(std::string_view text);
template <> std::optional<TransportSecurity> fromRawValue<TransportSecurity>(std::string_view text);
template <> std::optional<FolderRole> fromRawValue<FolderRole>(std::string_view text);

// Only Gmail accounts are offered calendars and tasks.
constexpr bool hasCalendarsAndTasks(AccountKind kind) { return kind == AccountKind::gmail; }

struct MessageFlags {
    bool isSeen = false;
    bool isFlagged = false;
    bool isAnswered = false;

    friend bool operator==(const MessageFlags&, const MessageFlags&) = default;
};

struct OAuthCredential {
    std::string user;
    std::string token;
    friend bool operator==(const OAuthCredential&, const OAuthCredential&) = default;
};

struct PasswordCredential {
    std::string user;
    std::string secret;
    friend bool operator==(const PasswordCredential&, const PasswordCredential&) = default;
};

// Equal only when of the same case with equal strings.
using MailCredential = std::variant<OAuthCredential, PasswordCredential>;

// The reference points into `credential` and is valid only as long as that object lives unchanged.
const std::string& credentialUser(const MailCredential& credential);

struct MailLogin {
    std::string host;
    // Stays 0 until it is filled in; no port is derived from `security`.
    int port = 0;
    TransportSecurity security = TransportSecurity::tls;
    // By default this holds the variant's first case, an OAuthCredential with empty strings.
    MailCredential credential;

    friend bool operator==(const MailLogin&, const MailLogin&) = default;
};

} // namespace tolmo

template <> struct std::hash<tolmo::MessageFlags> {
    std::size_t operator()(const tolmo::MessageFlags& flags) const noexcept {
        // Each flag has its own bit, so the eight combinations give eight different hashes: seen
        // and answered without flagged is 4 | 1 = 5. A new flag should get a bit of its own here.
        return (std::size_t(flags.isSeen) << 2) | (std::size_t(flags.isFlagged) << 1) | std::size_t(flags.isAnswered);
    }
};
