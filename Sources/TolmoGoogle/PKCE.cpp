#include "TolmoGoogle/PKCE.h"

#include "TolmoShared/Base64.h"

#include <array>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace tolmo {

PKCE::PKCE() : verifier(randomToken(64)) {}

std::string PKCE::challenge() const {
    std::array<std::uint8_t, 32> digest{};
    unsigned int length = 0;
    if (EVP_Digest(verifier.data(), verifier.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
    return Base64::encode(std::span<const std::uint8_t>(digest.data(), length), Base64::Alphabet::url);
}

std::string PKCE::randomToken(std::size_t length) {
    // Rejection sampling: bytes of 198 and above (3 × 66) are drawn again, so each character is equally
    // likely.
    constexpr unsigned limit = 3 * alphabet.size();
    std::string token;
    token.reserve(length);
    std::array<unsigned char, 64> pool{};
    while (token.size() < length) {
        if (RAND_bytes(pool.data(), static_cast<int>(pool.size())) != 1)
            throw std::runtime_error("the system's random source failed");
        for (unsigned char byte : pool) {
            if (byte >= limit)
                continue;
            token += alphabet[byte % alphabet.size()];
            if (token.size() == length)
                break;
        }
    }
    return token;
}

} // namespace tolmo
