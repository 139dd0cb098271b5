/*
 * Escapes and unescapes text for addresses one byte at a time, without regard to the character
 * encoding. The two public encoders share one loop and differ in the bytes they keep.
 */
#include "TolmoGoogle/PercentEncoding.h"

namespace tolmo::PercentEncoding {

namespace {

// Explicit ranges keep the result independent of the locale.
bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

template <class Keep> std::string encode(std::string_view text, Keep keep) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Read as unsigned, since a negative char would index outside the hex table; byte C3 becomes
    // "%C3".
    for (unsigned char c : text) {
        if (keep(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::string unreserved(std::string_view text) {
    return encode(text, isUnreserved);
}

// "a/b c" becomes "a/b%20c" here and "a%2Fb%20c" with unreserved.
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
        // Both digits must exist: "%4" is refused, while "%41" gives 4 × 16 + 1 = 65, "A".
        if (i + 2 >= text.size())
            return std::nullopt;
        int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        // Decoded output is not read again, so "%2541" gives "%41".
        i += 2;
    }
    return out;
}

} // namespace tolmo::PercentEncoding
