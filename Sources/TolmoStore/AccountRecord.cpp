#include "TolmoStore/AccountRecord.h"

#include "TolmoStore/RecordColumns.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <utility>

namespace tolmo {
namespace {

std::unique_ptr<icu::Collator> fileNameCollator() {
    UErrorCode status = U_ZERO_ERROR;
    // Without a language setting ICU's locale is POSIX, whose collation orders by code point; letter case
    // must not count there either.
    icu::Locale locale = icu::Locale::getDefault();
    if (std::string_view(locale.getVariant()) == "POSIX")
        locale = icu::Locale::getRoot();
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status))
        return nullptr;
    collator->setStrength(icu::Collator::SECONDARY); // accents count, letter case does not
    collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    return collator;
}

int compareNames(const icu::Collator* collator, const std::string& a, const std::string& b) {
    if (!collator)
        return a.compare(b);
    UErrorCode status = U_ZERO_ERROR;
    return collator->compareUTF8(a, b, status);
}

} // namespace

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
    const auto collator = fileNameCollator();
    std::stable_sort(accounts.begin(), accounts.end(), [&](const AccountRecord& a, const AccountRecord& b) {
        if (int order = compareNames(collator.get(), a.shownName(), b.shownName()); order != 0)
            return order < 0;
        if (a.id.has_value() != b.id.has_value())
            return a.id.has_value();
        return a.id && *a.id < *b.id;
    });
    return accounts;
}

Arguments AccountRecord::columnValues() const {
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
