#pragma once

#include "TolmoMIME/Bytes.h"

#include <cstddef>
#include <string>

namespace tolmo::Base64Encoding {

// The standard alphabet with padding, on one line.
std::string encode(ByteView bytes);
// The same, cut into lines of `lineLength` characters (a multiple of 4) joined with CR LF; no line end after
// the last line.
std::string encodeLines(ByteView bytes, std::size_t lineLength);

} // namespace tolmo::Base64Encoding
