#include "TolmoMail/MessageList/MessageRowText.h"

namespace tolmo::MessageRowText {

const std::string& sender(const MessageEntry& entry) {
    return entry.message.senderName ? *entry.message.senderName : entry.message.senderAddress;
}

std::string subject(const MessageEntry& entry) {
    return entry.message.subject.empty() ? std::string(noSubject) : entry.message.subject;
}

std::string preview(const MessageEntry& entry) {
    const auto& preview = entry.message.preview;
    return preview && !preview->empty() ? *preview : " ";
}

} // namespace tolmo::MessageRowText
