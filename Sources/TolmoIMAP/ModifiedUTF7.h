#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolmo::imap::modifiedUTF7 {

// Mailbox names on the wire are 7-bit: printable ASCII stands for itself, "&-" for "&", and every other
// run of characters is "&", the UTF-16 of the run in modified base64, and "-".

// The UTF-8 text of a wire name; none when the name is not valid modified UTF-7.
std::optional<std::string> decode(std::string_view name);

// The wire form of UTF-8 text; none when the text is not valid UTF-8.
std::optional<std::string> encode(std::string_view text);

} // namespace tolmo::imap::modifiedUTF7
