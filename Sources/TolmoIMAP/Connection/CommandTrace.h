#pragma once

// What an observer of a connection learns of each command the client sends: the command as written,
// without its tag or line end. LOGIN and AUTHENTICATE show their name alone and the answers to a SASL
// challenge never show, so no secret reaches the observer; APPEND shows its mailbox, not the message.

#include "TolmoIMAP/Command.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tolmo::imap {

// Called on the connection's strand as each command goes on the wire.
using CommandTrace = std::function<void(std::string_view command)>;

// The traced form of a client message; nothing for the parts of a command after its first line.
std::optional<std::string> tracedCommand(const ClientMessage& message);

} // namespace tolmo::imap
