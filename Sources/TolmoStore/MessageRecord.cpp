/*
 * Fills a MessageRecord from parsed headers or from a database row, and turns one back into the
 * values of its row. Writing goes by position: columnValues gives the sixteen values in the order
 * of columnNames. Reading goes by name through RecordColumns, so decode does not depend on the
 * order of a query's columns and can pick the message out of a joined row by its prefix.
 */
#include "TolmoStore/MessageRecord.h"

#include "TolmoStore/RecordColumns.h"

#include <utility>

namespace tolmo {

// Sets just the fields it is given: id and preview stay empty and byteState stays at none.
MessageRecord::MessageRecord(std::int64_t accountID, std::string identity,
                             std::optional<std::int64_t> threadID, const MessageHeaderFields& headers,
                             double sentAt, std::int64_t size, std::optional<bool> hasAttachments)
    : accountID(accountID), identity(std::move(identity)), threadID(threadID),
      messageIDHeader(headers.messageIDHeader), references(headers.references), subject(headers.subject),
      senderName(headers.senderName), senderAddress(headers.senderAddress), recipients(headers.recipients),
      copyRecipients(headers.copyRecipients), sentAt(sentAt), size(size), hasAttachments(hasAttachments) {}

// Position is the one link between value and column here. Swapping two entries of the same type,
// such as recipients and copyRecipients, would still compile and would store each in the other's
// column.
Arguments MessageRecord::columnValues() const {
    return {columnValue(id),         columnValue(accountID),       columnValue(identity),
            columnValue(threadID),   columnValue(messageIDHeader), columnValue(references),
            columnValue(subject),    columnValue(senderName),      columnValue(senderAddress),
            columnValue(recipients), columnValue(copyRecipients),  columnValue(sentAt),
            columnValue(size),       columnValue(hasAttachments),  columnValue(preview),
            columnValue(byteState)};
}

MessageRecord MessageRecord::decode(const Row& row, std::string_view prefix) {
    const RecordColumns columns(row, prefix);
    MessageRecord record;
    record.id = columns.get<std::optional<std::int64_t>>("id");
    record.accountID = columns.get<std::int64_t>("accountID");
    record.identity = columns.get<std::string>("identity");
    record.threadID = columns.get<std::optional<std::int64_t>>("threadID");
    record.messageIDHeader = columns.get<std::optional<std::string>>("messageIDHeader");
    record.references = columns.get<std::optional<std::string>>("references");
    record.subject = columns.get<std::string>("subject");
    record.senderName = columns.get<std::optional<std::string>>("senderName");
    record.senderAddress = columns.get<std::string>("senderAddress");
    record.recipients = columns.get<std::string>("recipients");
    record.copyRecipients = columns.get<std::string>("copyRecipients");
    record.sentAt = columns.get<double>("sentAt");
    record.size = columns.get<std::int64_t>("size");
    record.hasAttachments = columns.get<std::optional<bool>>("hasAttachments");
    record.preview = columns.get<std::optional<std::string>>("preview");
    // Stored as text, so a text that matches no ByteState case throws here instead of falling back
    // to none.
    record.byteState = columns.getCase<ByteState>("byteState");
    return record;
}

} // namespace tolmo
