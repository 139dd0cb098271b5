#include "TolmoStore/MessageRecord.h"

#include <utility>

namespace tolmo {

MessageRecord::MessageRecord(std::int64_t accountID, std::string identity, std::optional<std::int64_t> threadID,
                             const MessageHeaderFields& headers, double sentAt, std::int64_t size,
                             std::optional<bool> hasAttachments)
    : accountID(accountID), identity(std::move(identity)), threadID(threadID),
      messageIDHeader(headers.messageIDHeader), references(headers.references), subject(headers.subject),
      senderName(headers.senderName), senderAddress(headers.senderAddress), recipients(headers.recipients),
      copyRecipients(headers.copyRecipients), sentAt(sentAt), size(size), hasAttachments(hasAttachments) {}

} // namespace tolmo
