#pragma once

#include "TolmoShared/MailValues.h"
#include "TolmoStore/Database/DatabaseValue.h"
#include "TolmoStore/RecordSupport.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmo {

class Row;

// One mail account. `id` is absent until the row is inserted.
struct AccountRecord {
    static constexpr std::string_view tableName = "account";
    static constexpr std::array<std::string_view, 11> columnNames{
        "id",           "address",  "displayName", "kind",         "imapHost", "imapPort",
        "imapSecurity", "smtpHost", "smtpPort",    "smtpSecurity", "createdAt"};

    static constexpr std::string_view gmailIMAPHost = "imap.gmail.com";
    static constexpr std::string_view gmailSMTPHost = "smtp.gmail.com";

    std::optional<std::int64_t> id;
    std::string address;
    std::optional<std::string> displayName;
    AccountKind kind = AccountKind::imap;
    std::string imapHost;
    int imapPort = 0;
    TransportSecurity imapSecurity = TransportSecurity::tls;
    std::string smtpHost;
    int smtpPort = 0;
    TransportSecurity smtpSecurity = TransportSecurity::tls;
    double createdAt = 0; // seconds since 1970

    AccountRecord() = default;
    AccountRecord(std::string address, std::optional<std::string> displayName, AccountKind kind,
                  std::string imapHost, int imapPort, TransportSecurity imapSecurity, std::string smtpHost,
                  int smtpPort, TransportSecurity smtpSecurity, double createdAt);

    // Implicit TLS to Gmail's IMAP (993) and SMTP submission (465) servers, no display name.
    static AccountRecord gmail(std::string address, double createdAt);

    const std::string& shownName() const { return displayName ? *displayName : address; }

    // By shown name the way a file manager sorts names: in the user's locale, ignoring letter case, numbers
    // by value. Equal names put an account with an id first, then the lower id.
    static std::vector<AccountRecord> ordered(std::vector<AccountRecord> accounts);

    // The column values in the order of `columnNames`.
    Arguments columnValues() const;
    // Throws DatabaseError when a column the record needs is NULL or holds a value of no case.
    static AccountRecord decode(const Row& row);

    friend bool operator==(const AccountRecord&, const AccountRecord&) = default;
};

static_assert(everyColumnNamed(AccountRecord::columnNames));

} // namespace tolmo

template <> struct std::hash<tolmo::AccountRecord> {
    std::size_t operator()(const tolmo::AccountRecord& a) const noexcept {
        return tolmo::hashFields(a.id, a.address, a.displayName, a.kind, a.imapHost, a.imapPort,
                                 a.imapSecurity, a.smtpHost, a.smtpPort, a.smtpSecurity, a.createdAt);
    }
};
