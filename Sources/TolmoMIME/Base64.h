#pragma once

#include "TolmoMIME/Bytes.h"

#include <optional>

namespace tolmo::Base64 {

// One pass, skipping every byte outside the alphabet (line breaks included). Rejects input whose alphabet
// characters leave one stray character at the end, or that continues with alphabet characters after "=".
// Missing padding is accepted.
std::optional<Bytes> decode(ByteView encoded);

} // namespace tolmo::Base64
