/*
 * Flattens the three recipient lists of a message into bare addresses; an address in two lists
 * comes out twice.
 */
#include "TolmoMIME/Building/OutgoingMessage.h"

namespace tolmo {

std::vector<std::string> OutgoingMessage::envelopeRecipients() const {
    std::vector<std::string> recipients;
    recipients.reserve(to.size() + cc.size() + bcc.size());
    for (const auto* list : {&to, &cc, &bcc})
        for (const auto& recipient : *list)
            recipients.push_back(recipient.address);
    return recipients;
}

} // namespace tolmo
