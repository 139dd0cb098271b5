#pragma once

#include "TolmoStore/ByteState.h"
#include "TolmoStore/Database/DatabaseValue.h"
#include "TolmoStore/MessageHeaderFields.h"
#include "TolmoStore/RecordSupport.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolmo {

class Row;

// One message of an account, whatever folders hold copies of it; named by its identity.
struct MessageRecord {
    static constexpr std::string_view tableName = "message";
    static constexpr std::array<std::string_view, 16> columnNames{
        "id",      "accountID",      "identity",      "threadID",   "messageIDHeader", "references",
        "subject", "senderName",     "senderAddress", "recipients", "copyRecipients",  "sentAt",
        "size",    "hasAttachments", "preview",       "byteState"};

    std::optional<std::int64_t> id;
    std::int64_t accountID = 0;
    std::string identity; // unique within the account
    std::optional<std::int64_t> threadID;
    std::optional<std::string> messageIDHeader;
    std::optional<std::string> references;
    std::string subject;
    std::optional<std::string> senderName;
    std::string senderAddress;
    std::string recipients;
    std::string copyRecipients;
    double sentAt = 0; // seconds since 1970
    std::int64_t size = 0;
    std::optional<bool> hasAttachments; // absent until determined
    std::optional<std::string> preview;
    ByteState byteState = ByteState::none;

    MessageRecord() = default;
    // The header date is not kept: `sentAt` is given.
    MessageRecord(std::int64_t accountID, std::string identity, std::optional<std::int64_t> threadID,
                  const MessageHeaderFields& headers, double sentAt, std::int64_t size,
                  std::optional<bool> hasAttachments);

    // The column values in the order of `columnNames`.
    Arguments columnValues() const;
    // Throws DatabaseError when a column the record needs is NULL or holds a value of no case.
    static MessageRecord decode(const Row& row, std::string_view prefix = {});

    friend bool operator==(const MessageRecord&, const MessageRecord&) = default;
};

static_assert(everyColumnNamed(MessageRecord::columnNames));

} // namespace tolmo

template <> struct std::hash<tolmo::MessageRecord> {
    std::size_t operator()(const tolmo::MessageRecord& m) const noexcept {
        return tolmo::hashFields(m.id, m.accountID, m.identity, m.threadID, m.messageIDHeader, m.references,
                                 m.subject, m.senderName, m.senderAddress, m.recipients, m.copyRecipients,
                                 m.sentAt, m.size, m.hasAttachments, m.preview, m.byteState);
    }
};
