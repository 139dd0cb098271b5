#pragma once

#include "TolmoShared/Bytes.h"

#include <optional>
#include <string>
#include <string_view>

namespace tolmo::Base64 {

// The standard alphabet ends in "+/" and pads with "="; the URL-safe one ends in "-_" and IMAP's mailbox
// names end in "+,", both without padding.
enum class Alphabet { standard, url, mailboxName };

std::string encode(ByteView bytes, Alphabet alphabet = Alphabet::standard);
// The same, appended to `out`.
void appendEncoded(std::string& out, ByteView bytes, Alphabet alphabet = Alphabet::standard);
// The standard alphabet cut into lines of `lineLength` characters (a multiple of 4) joined with CR LF; no
// line end after the last line.
std::string encodeLines(ByteView bytes, std::size_t lineLength);

// Strict: every character must belong to the alphabet; padding is required where the alphabet has it and
// refused where it has none. Left-over bits must be zero, so each byte string has one text.
std::optional<Bytes> decode(std::string_view text, Alphabet alphabet = Alphabet::standard);

// For mail bodies and encoded words, in one pass over the standard alphabet: skips every byte outside it
// (line breaks included). Rejects input whose alphabet characters leave one stray character at the end,
// or that continues with alphabet characters after "=". Missing padding is accepted.
std::optional<Bytes> decodeSkippingOthers(ByteView encoded);

// For a server's challenge, which may carry blanks or junk: skips every character outside the standard
// alphabet and stops at the first "=". Never fails; stray bits at the end are dropped.
Bytes decodeUpToPadding(std::string_view text);

} // namespace tolmo::Base64
