#pragma once

#include <cstdint>
#include <string>

namespace tolmo::Hex {

enum class Letters { upper, lower };

// The byte as two hex digits.
inline void appendByte(std::string& out, std::uint8_t byte, Letters letters = Letters::upper) {
    const char* digits = letters == Letters::upper ? "0123456789ABCDEF" : "0123456789abcdef";
    out += digits[byte >> 4];
    out += digits[byte & 0xF];
}

// 0 to 15 for a hex digit of either case; -1 for anything else.
constexpr int digitValue(unsigned char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Whether both characters are hex digits, and their byte.
constexpr bool isByte(unsigned char high, unsigned char low) {
    return digitValue(high) >= 0 && digitValue(low) >= 0;
}
constexpr std::uint8_t byteOf(unsigned char high, unsigned char low) {
    return static_cast<std::uint8_t>(digitValue(high) * 16 + digitValue(low));
}

} // namespace tolmo::Hex
