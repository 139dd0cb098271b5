/*
 * Makes the secret of one sign-in and the hash derived from it. The constructor draws the verifier
 * through randomToken, and challenge hashes it and writes the digest with base64URL. The verifier
 * must stay unchanged between sending the challenge and presenting the verifier, or the two no
 * longer match.
 */
#include "TolmoGoogle/PKCE.h"

#include <array>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace tolmo {

PKCE::PKCE() : verifier(randomToken(64)) {}

// The 32-byte digest makes ten groups of three bytes, 40 characters, and two bytes left over give
// 3 more.
std::string PKCE::challenge() const {
    std::array<std::uint8_t, 32> digest{};
    unsigned int length = 0;
    if (EVP_Digest(verifier.data(), verifier.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
    return base64URL(std::span<const std::uint8_t>(digest.data(), length));
}

std::string PKCE::randomToken(std::size_t length) {
    // Rejection sampling: bytes of 198 and above (3 × 66) are drawn again, so each character is equally
    // likely.
    constexpr unsigned limit = 3 * alphabet.size();
    std::string token;
    token.reserve(length);
    std::array<unsigned char, 64> pool{};
    // Rejected bytes can use up a pool before the token is full, so it is refilled as often as
    // needed.
    while (token.size() < length) {
        if (RAND_bytes(pool.data(), static_cast<int>(pool.size())) != 1)
            throw std::runtime_error("the system's random source failed");
        for (unsigned char byte : pool) {
            if (byte >= limit)
                continue;
            // Byte 66 wraps to "A" and byte 197, the highest accepted, gives index 65, "~".
            token += alphabet[byte % alphabet.size()];
            if (token.size() == length)
                break;
        }
    }
    return token;
}

// Three bytes become four characters of six bits: 4D 61 6E gives "TWFu".
std::string PKCE::base64URL(std::span<const std::uint8_t> bytes) {
    static constexpr char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6)
            out += table[(group >> shift) & 0x3F];
    }
    // Leftover bytes are padded with zero bits but get no "=": 4D gives "TQ", and 4D 61 gives
    // "TWE".
    std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        std::uint32_t group = bytes[i] << 16;
        out += table[(group >> 18) & 0x3F];
        out += table[(group >> 12) & 0x3F];
    } else if (rest == 2) {
        std::uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += table[(group >> 18) & 0x3F];
        out += table[(group >> 12) & 0x3F];
        out += table[(group >> 6) & 0x3F];
    }
    return out;
}

} // namespace tolmo
