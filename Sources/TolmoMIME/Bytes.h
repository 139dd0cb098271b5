/*
 * Converts between text and bytes: `bytesOf` and `textOf` only view the caller's memory, which
 * must outlive the result, while `toBytes` copies.
 */
#pragma once

#include "TolmoShared/Bytes.h"

#include <string>
#include <string_view>

namespace tolmo {

inline ByteView bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline std::string_view textOf(ByteView bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

inline Bytes toBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

} // namespace tolmo
