/*
 * Encodes and decodes Base64 in the two alphabets, which differ only in the symbol for 63 and in
 * padding. Encoding works on groups of three bytes. Both decoders turn characters into six-bit
 * values and feed them to a BitCollector; the strict one fails on a bad character or ending, the
 * lenient one does not.
 */
#include "TolmoIMAP/Base64.h"

namespace tolmo::imap::base64 {
namespace {

constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

char symbol(unsigned value, Alphabet alphabet) {
    if (value < 62)
        return letters[value];
    if (value == 62)
        return '+';
    return alphabet == Alphabet::standard ? '/' : ',';
}

int valueOf(char c, Alphabet alphabet) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    // The other alphabet's symbol for 63 is refused.
    if (c == (alphabet == Alphabet::standard ? '/' : ','))
        return 63;
    return -1;
}

// Collects six bits at a time and gives out whole bytes.
struct BitCollector {
    // Holds the bits not yet given out, fewer than eight between calls.
    unsigned group = 0;
    int bits = 0;

    void add(int value, Bytes& bytes) {
        group = (group << 6) | unsigned(value);
        bits += 6;
        // For "TWE=", T and W (19, 22) make 1238 in 12 bits: 1238 >> 4 is 77, "M", and 6 stays in
        // 4 bits. E (4) makes 388 in 10 bits: 388 >> 2 is 97, "a", and 0 stays.
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(std::uint8_t(group >> bits));
            group &= (1u << bits) - 1;
        }
    }
};

} // namespace

std::string encode(std::span<const std::uint8_t> bytes, Alphabet alphabet) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        unsigned group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6)
            text += symbol((group >> shift) & 63, alphabet);
    }
    std::size_t rest = bytes.size() - i;
    if (rest == 0)
        return text;
    // One or two bytes are left, filled up with zero bits: one gives two symbols, two give three.
    unsigned group = bytes[i] << 16;
    if (rest == 2)
        group |= bytes[i + 1] << 8;
    text += symbol((group >> 18) & 63, alphabet);
    text += symbol((group >> 12) & 63, alphabet);
    if (rest == 2)
        text += symbol((group >> 6) & 63, alphabet);
    if (alphabet == Alphabet::standard)
        text.append(rest == 1 ? "==" : "=");
    return text;
}

std::optional<Bytes> decode(std::string_view text, Alphabet alphabet) {
    if (alphabet == Alphabet::standard) {
        if (text.size() % 4 != 0)
            return std::nullopt;
        std::size_t padding = 0;
        // At most two are stripped; a third "=" then fails in valueOf.
        while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
            ++padding;
        text.remove_suffix(padding);
    }
    Bytes bytes;
    bytes.reserve(text.size() * 3 / 4);
    BitCollector collector;
    for (char c : text) {
        int value = valueOf(c, alphabet);
        if (value < 0)
            return std::nullopt;
        collector.add(value, bytes);
    }
    // Six bits alone cannot end a group, and unused bits must be zero.
    if (collector.bits == 6 || collector.group != 0)
        return std::nullopt;
    return bytes;
}

Bytes decodeLenient(std::string_view text) {
    Bytes bytes;
    BitCollector collector;
    for (char c : text) {
        if (c == '=')
            break;
        int value = valueOf(c, Alphabet::standard);
        if (value >= 0)
            collector.add(value, bytes);
    }
    // Left-over bits are dropped unchecked, so a cut-off text gives its whole bytes.
    return bytes;
}

} // namespace tolmo::imap::base64
