#pragma once

// The rows of the reading pane's header block as text, each shown unchanged: the subject, the sender in
// display form, the date, then To, Cc and the attachment names only when the message has them.

#include "TolmoMail/Reading/ReadingDates.h"
#include "TolmoStore/MessageRecord.h"

#include <optional>
#include <string>
#include <vector>

namespace tolmo {

struct MessageHeaderText {
    std::string subject; // "(No Subject)" when empty
    std::string sender;  // "Name <address>", or the bare address
    std::string date;
    std::optional<std::string> to;          // "To: " and the stored recipients
    std::optional<std::string> cc;          // "Cc: " and the stored copy recipients
    std::optional<std::string> attachments; // the names joined by ", "

    static MessageHeaderText of(const MessageRecord& message, const std::vector<std::string>& attachments,
                                const ReadingDates& dates);

    friend bool operator==(const MessageHeaderText&, const MessageHeaderText&) = default;
};

} // namespace tolmo
