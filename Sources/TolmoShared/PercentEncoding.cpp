/*
 * Turns bytes into percent escapes and back. One shared loop writes the escapes, and the three
 * public encoders differ only in the test that picks the bytes to keep; decoding is a separate
 * pass that undoes any of them.
 */
#include "TolmoShared/PercentEncoding.h"

#include "TolmoShared/Hex.h"

namespace tolmo::PercentEncoding {

namespace {

bool isAlphanumeric(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool isUnreserved(unsigned char c) {
    return isAlphanumeric(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

template <class Keep> std::string encode(std::string_view text, Keep keep) {
    std::string out;
    out.reserve(text.size());
    // Read as unsigned char, so a byte from 0x80 up reaches the test and the hex writer as 128 to
    // 255: UTF-8 "é" becomes "%C3%A9".
    for (unsigned char c : text) {
        if (keep(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            Hex::appendByte(out, c);
        }
    }
    return out;
}

} // namespace

std::string alphanumeric(std::string_view text) {
    return encode(text, isAlphanumeric);
}

std::string unreserved(std::string_view text) {
    return encode(text, isUnreserved);
}

std::string queryComponent(std::string_view text) {
    return encode(text, [](unsigned char c) { return isUnreserved(c) || c == ':' || c == '/'; });
}

std::optional<std::string> decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text: for "a%4", i + 2 is 3, the size, so the answer is
        // nothing.
        if (i + 2 >= text.size() || !Hex::isByte(text[i + 1], text[i + 2]))
            return std::nullopt;
        out += static_cast<char>(Hex::byteOf(text[i + 1], text[i + 2]));
        i += 2;
    }
    return out;
}

} // namespace tolmo::PercentEncoding
