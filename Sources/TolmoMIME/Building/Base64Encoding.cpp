/*
 * Encodes bytes as Base64 with OpenSSL's EVP_EncodeBlock, straight into strings sized beforehand
 * with one spare character for its final NUL.
 */
#include "TolmoMIME/Building/Base64Encoding.h"

#include <openssl/evp.h>

namespace tolmo::Base64Encoding {
namespace {

std::size_t encodedLength(std::size_t count) {
    return 4 * ((count + 2) / 3);
}

void encodeInto(char* out, ByteView bytes) {
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out), bytes.data(), static_cast<int>(bytes.size()));
}

} // namespace

std::string encode(ByteView bytes) {
    std::string encoded(encodedLength(bytes.size()) + 1, '\0'); // EVP_EncodeBlock writes a final NUL
    encodeInto(encoded.data(), bytes);
    encoded.pop_back();
    return encoded;
}

std::string encodeLines(ByteView bytes, std::size_t lineLength) {
    // Lines of 76 characters take 57 bytes each. Every line but the last holds a multiple of 3
    // bytes, so padding can only stand at the very end and the line lengths add up to
    // encodedLength of the whole.
    const std::size_t bytesPerLine = lineLength / 4 * 3;
    std::size_t lines = bytes.empty() ? 0 : (bytes.size() + bytesPerLine - 1) / bytesPerLine;
    std::string encoded(encodedLength(bytes.size()) + 2 * (lines ? lines - 1 : 0) + 1, '\0');
    char* out = encoded.data();
    for (std::size_t start = 0; start < bytes.size(); start += bytesPerLine) {
        auto piece = bytes.subspan(start, std::min(bytesPerLine, bytes.size() - start));
        if (start != 0) {
            *out++ = '\r';
            *out++ = '\n';
        }
        // The NUL written after a line is overwritten by the next CR; the last one lands in the
        // spare character.
        encodeInto(out, piece);
        out += encodedLength(piece.size());
    }
    encoded.pop_back();
    return encoded;
}

} // namespace tolmo::Base64Encoding
