#pragma once

// The three lines of a message list row as text.

#include "TolmoStore/MessageEntry.h"

#include <string>

namespace tolmo::MessageRowText {

inline constexpr std::string_view noSubject = "(No Subject)";

// The display name whenever there is one, an empty one included; else the address.
const std::string& sender(const MessageEntry& entry);
// "(No Subject)" for an empty subject.
std::string subject(const MessageEntry& entry);
// A single blank without a preview, so the row keeps its three lines.
std::string preview(const MessageEntry& entry);

} // namespace tolmo::MessageRowText
