#pragma once

#include "TolmoIMAP/Bytes.h"

#include <optional>
#include <string>
#include <string_view>

namespace tolmo::imap::base64 {

// The standard alphabet ends in "+/"; IMAP's modified UTF-7 uses "+," and no padding.
enum class Alphabet { standard, mailboxName };

std::string encode(std::span<const std::uint8_t> bytes, Alphabet alphabet = Alphabet::standard);

// Strict: every character must belong to the alphabet; padding is required for the standard alphabet and
// refused for the mailbox-name one. Left-over bits must be zero.
std::optional<Bytes> decode(std::string_view text, Alphabet alphabet = Alphabet::standard);

// Skips every character outside the standard alphabet, as a server's challenge may carry blanks or junk.
Bytes decodeLenient(std::string_view text);

} // namespace tolmo::imap::base64
