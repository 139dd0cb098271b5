/*
 * Checks UID lists for wire use and turns message flags into text, parsing by comparing against
 * that same text so both directions agree.
 */
#include "TolmoIMAP/Server/MailServerValues.h"

#include <algorithm>

namespace tolmo::imap {

bool namesWireUID(const std::vector<std::int64_t>& uids) {
    // An empty list gives false, as does {0, 4294967296}; {0, 7} gives true.
    return std::any_of(uids.begin(), uids.end(),
                       [](std::int64_t uid) { return uid >= 1 && uid <= 4294967295; });
}

std::string_view rawValue(MessageFlag flag) {
    switch (flag) {
    case MessageFlag::seen:
        return "seen";
    case MessageFlag::flagged:
        return "flagged";
    }
    return "seen";
}

std::optional<MessageFlag> messageFlagFromRawValue(std::string_view text) {
    // An enumerator left out of this list would never be parsed, even if rawValue names it.
    for (MessageFlag flag : {MessageFlag::seen, MessageFlag::flagged}) {
        if (rawValue(flag) == text)
            return flag;
    }
    return std::nullopt;
}

std::string_view imapFlag(MessageFlag flag) {
    return flag == MessageFlag::seen ? "\\Seen" : "\\Flagged";
}

} // namespace tolmo::imap
