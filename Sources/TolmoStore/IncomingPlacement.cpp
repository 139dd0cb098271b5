/*
 * Rebuilds an arriving copy from a stored message, taking the flags from the entry's placement and
 * the remaining stored fields from its message, with only the UID supplied by the caller.
 */
#include "TolmoStore/IncomingPlacement.h"

#include "TolmoStore/MessageEntry.h"

namespace tolmo {

IncomingPlacement IncomingPlacement::returning(const MessageEntry& entry, std::int64_t uid) {
    const MessageRecord& message = entry.message;
    // `arrivedAt` is not named here and so keeps its default, absent.
    return IncomingPlacement{
        .uid = uid,
        .flags = entry.placement.flags(),
        .identity = message.identity,
        .threadID = message.threadID,
        .headers = MessageHeaderFields{message.messageIDHeader, message.references, message.subject,
                                       message.senderName, message.senderAddress, message.recipients,
                                       message.copyRecipients, std::nullopt},
        .sentAt = message.sentAt,
        .size = message.size,
        .hasAttachments = message.hasAttachments,
        .headerBlock = std::nullopt,
    };
}

} // namespace tolmo
