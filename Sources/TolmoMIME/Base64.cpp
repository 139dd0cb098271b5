/*
 * Turns Base64 text into bytes through a lookup table built at compile time. Each alphabet
 * character adds six bits to a group and every fourth one writes out three bytes; the characters
 * left over at the end give a shorter tail or a rejection.
 */
#include "TolmoMIME/Base64.h"

#include <array>

namespace tolmo::Base64 {

namespace {

// Both markers lie above 63, the largest value an alphabet character can have.
constexpr std::uint8_t outside = 0xFF;
constexpr std::uint8_t padding = 0xFE;

constexpr std::array<std::uint8_t, 256> makeTable() {
    std::array<std::uint8_t, 256> table{};
    for (auto& entry : table)
        entry = outside;
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::uint8_t i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = i;
    table['='] = padding;
    return table;
}

constexpr auto table = makeTable();

} // namespace

std::optional<Bytes> decode(ByteView encoded) {
    Bytes out;
    out.reserve(encoded.size() / 4 * 3 + 3);
    std::uint32_t group = 0;
    int count = 0;
    bool padded = false;
    for (std::uint8_t byte : encoded) {
        std::uint8_t value = table[byte];
        if (value == outside)
            continue;
        if (value == padding) {
            padded = true;
            continue;
        }
        if (padded)
            return std::nullopt;
        group = (group << 6) | value;
        if (++count == 4) {
            out.push_back(static_cast<std::uint8_t>(group >> 16));
            out.push_back(static_cast<std::uint8_t>(group >> 8));
            out.push_back(static_cast<std::uint8_t>(group));
            group = 0;
            count = 0;
        }
    }
    // Two left-over characters carry 12 bits, the low 4 of them filler: "TQ" gives 19 * 64 + 16 =
    // 1232, and 1232 >> 4 is 77, "M". Three carry 18 bits, two bytes and 2 bits of filler. One
    // carries 6, too few for a byte.
    switch (count) {
    case 1:
        return std::nullopt;
    case 2:
        out.push_back(static_cast<std::uint8_t>(group >> 4));
        break;
    case 3:
        out.push_back(static_cast<std::uint8_t>(group >> 10));
        out.push_back(static_cast<std::uint8_t>(group >> 2));
        break;
    default:
        break;
    }
    return out;
}

} // namespace tolmo::Base64
