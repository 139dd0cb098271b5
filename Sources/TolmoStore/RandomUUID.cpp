/*
 * Draws sixteen random bytes, marks them as a version 4 UUID and writes them as hyphenated text.
 */
#include "TolmoStore/RandomUUID.h"

#include "TolmoShared/Hex.h"

#include <array>
#include <cstdint>
#include <openssl/rand.h>
#include <stdexcept>

namespace tolmo {

std::string randomUUID() {
    std::array<std::uint8_t, 16> bytes;
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        throw std::runtime_error("The system gave no random numbers for a new file name.");
    // The high four bits become the version, 4: 0xAB turns into 0x4B.
    bytes[6] = (bytes[6] & 0x0F) | 0x40;
    // The top two bits become the variant, binary 10: 0xFF turns into 0xBF.
    bytes[8] = (bytes[8] & 0x3F) | 0x80;
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        Hex::appendByte(text, bytes[i]);
    }
    return text;
}

} // namespace tolmo
