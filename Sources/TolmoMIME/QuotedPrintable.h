#pragma once

#include "TolmoMIME/Bytes.h"

namespace tolmo::QuotedPrintable {

// Soft line breaks ("=" LF, "=" CR LF) vanish, "=" and two hex digits become their byte, and any other "="
// stays literal. Nothing else changes, so trailing blanks and hard line ends are kept.
Bytes decode(ByteView encoded);

} // namespace tolmo::QuotedPrintable
