#pragma once

#include "TolmoIMAP/Command.h"

#include <vector>

namespace tolmo::imap {

// How literals may be sent, from what the server announced.
enum class LiteralMode {
    synchronising,           // "{n}": wait for the server's go-ahead before the bytes
    nonSynchronising,        // LITERAL+: "{n+}" and the bytes at once
    nonSynchronisingUpTo4096 // LITERAL-: "{n+}" for at most 4,096 bytes, "{n}" above
};

// A run of bytes to send; when `awaitsContinuation` is set nothing after it may be sent before the server's
// continuation request, because it ends in the header of a synchronising literal.
struct WirePiece {
    Bytes bytes;
    bool awaitsContinuation = false;

    bool operator==(const WirePiece&) const = default;
};

using WireForm = std::vector<WirePiece>;

// Writes client messages as IMAP bytes. Strings from outside go out as an atom when every byte is an
// ATOM-CHAR, as a quoted string when they are 7-bit without CR, LF or NUL, and as a literal otherwise, so
// no input can end a command early or add one. Throws IMAPEncodingError for what cannot be sent at all:
// a NUL byte, a tag, flag or mechanism that is not an atom, a date out of range.
class CommandEncoder {
public:
    explicit CommandEncoder(LiteralMode mode = LiteralMode::synchronising) : mode_(mode) {}

    LiteralMode literalMode() const { return mode_; }
    void setLiteralMode(LiteralMode mode) { mode_ = mode; }

    WireForm encode(const ClientMessage& message) const;

private:
    LiteralMode mode_;
};

// The bytes of a wire form with its pieces joined, as a transcript shows them.
Bytes joined(const WireForm& form);

} // namespace tolmo::imap
