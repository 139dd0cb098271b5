/*
 * Builds account records, sorts them for display and moves them to and from database rows. A
 * record made through the constructor or `gmail` carries no id, while `decode` takes the id from
 * the row. Writing goes by position and reading by name, so `columnValues` has to follow
 * `columnNames` while the order of the lines in `decode` is free.
 */
#include "TolmoStore/AccountRecord.h"

#include "TolmoCommon/LocalizedOrder.h"
#include "TolmoStore/RecordColumns.h"

#include <algorithm>
#include <utility>

namespace tolmo {

AccountRecord::AccountRecord(std::string address, std::optional<std::string> displayName, AccountKind kind,
                             std::string imapHost, int imapPort, TransportSecurity imapSecurity,
                             std::string smtpHost, int smtpPort, TransportSecurity smtpSecurity,
                             double createdAt)
    : address(std::move(address)), displayName(std::move(displayName)), kind(kind),
      imapHost(std::move(imapHost)), imapPort(imapPort), imapSecurity(imapSecurity),
      smtpHost(std::move(smtpHost)), smtpPort(smtpPort), smtpSecurity(smtpSecurity), createdAt(createdAt) {}

AccountRecord AccountRecord::gmail(std::string address, double createdAt) {
    return AccountRecord(std::move(address), std::nullopt, AccountKind::gmail, std::string(gmailIMAPHost),
                         993, TransportSecurity::tls, std::string(gmailSMTPHost), 465, TransportSecurity::tls,
                         createdAt);
}

std::vector<AccountRecord> AccountRecord::ordered(std::vector<AccountRecord> accounts) {
    const LocalizedOrder order;
    // Stable, so two accounts without ids and with equal names, which the rules below cannot tell
    // apart, keep the order they came in.
    std::stable_sort(accounts.begin(), accounts.end(), [&](const AccountRecord& a, const AccountRecord& b) {
        if (int byName = order.compare(a.shownName(), b.shownName()); byName != 0)
            return byName < 0;
        // Of two accounts shown as "Work", one with id 7 and one without, the one with the id goes
        // first.
        if (a.id.has_value() != b.id.has_value())
            return a.id.has_value();
        // Here both have an id or neither does. With neither, the result is false both ways, as
        // the sort requires for equals.
        return a.id && *a.id < *b.id;
    });
    return accounts;
}

Arguments AccountRecord::columnValues() const {
    // Swapping two values of one type, say the IMAP and SMTP ports, still compiles but puts each
    // under the other's column.
    return {columnValue(id),           columnValue(address),  columnValue(displayName),
            columnValue(kind),         columnValue(imapHost), columnValue(imapPort),
            columnValue(imapSecurity), columnValue(smtpHost), columnValue(smtpPort),
            columnValue(smtpSecurity), columnValue(createdAt)};
}

AccountRecord AccountRecord::decode(const Row& row) {
    const RecordColumns columns(row);
    AccountRecord record;
    record.id = columns.get<std::optional<std::int64_t>>("id");
    record.address = columns.get<std::string>("address");
    record.displayName = columns.get<std::optional<std::string>>("displayName");
    record.kind = columns.getCase<AccountKind>("kind");
    record.imapHost = columns.get<std::string>("imapHost");
    record.imapPort = columns.get<int>("imapPort");
    record.imapSecurity = columns.getCase<TransportSecurity>("imapSecurity");
    record.smtpHost = columns.get<std::string>("smtpHost");
    record.smtpPort = columns.get<int>("smtpPort");
    record.smtpSecurity = columns.getCase<TransportSecurity>("smtpSecurity");
    record.createdAt = columns.get<double>("createdAt");
    return record;
}

} // namespace tolmo
