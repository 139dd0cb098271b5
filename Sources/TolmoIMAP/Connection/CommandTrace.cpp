/*
 * Renders a client message as the text an observer may see. Commands are encoded once more and
 * stripped of tag and line end, while those that carry credentials return a fixed name before any
 * encoding.
 */
#include "TolmoIMAP/Connection/CommandTrace.h"

#include "TolmoIMAP/CommandEncoder.h"

namespace tolmo::imap {

namespace {

// The encoded line after "tag " and before CR LF.
std::string untagged(const ClientMessage& message, const std::string& tag) {
    // A default encoder uses synchronising literals, so the text can show "{5}" where the
    // connection sent "{5+}".
    const Bytes bytes = joined(CommandEncoder().encode(message));
    std::string text(bytes.begin(), bytes.end());
    if (text.ends_with("\r\n"))
        text.resize(text.size() - 2);
    return text.substr(std::min(text.size(), tag.size() + 1));
}

} // namespace

std::optional<std::string> tracedCommand(const ClientMessage& message) {
    if (const auto* tagged = std::get_if<TaggedCommand>(&message)) {
        if (std::holds_alternative<LoginCommand>(tagged->command))
            return "LOGIN";
        if (std::holds_alternative<AuthenticateCommand>(tagged->command))
            return "AUTHENTICATE";
        return untagged(message, tagged->tag);
    }
    if (const auto* append = std::get_if<AppendStart>(&message))
        return untagged(message, append->tag);
    return std::nullopt;
}

} // namespace tolmo::imap
