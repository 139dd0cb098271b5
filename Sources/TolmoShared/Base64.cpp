/*
 * Converts bytes to Base64 text and back for three alphabets, each kept with a reverse table built
 * at compile time. All encoding goes through appendEncoded. The decoders differ in how they treat
 * bytes that are no symbol: decode refuses them, decodeSkippingOthers passes over them but still
 * checks how the input ends, and decodeUpToPadding takes what it can get without failing.
 */
#include "TolmoShared/Base64.h"

#include <algorithm>
#include <array>

namespace tolmo::Base64 {

namespace {

constexpr std::string_view standardSymbols =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view urlSymbols = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::string_view mailboxNameSymbols =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+,";

// Both markers lie above 63, the highest symbol value, so decode needs just one comparison to
// refuse either.
constexpr std::uint8_t outside = 0xFF;
constexpr std::uint8_t padding = 0xFE;

using Table = std::array<std::uint8_t, 256>;

constexpr Table makeTable(std::string_view symbols) {
    Table table{};
    for (auto& entry : table)
        entry = outside;
    for (std::uint8_t i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(symbols[i])] = i;
    // Marked in all three tables; for the alphabets without padding, decode then refuses "=" like
    // any other foreign character.
    table['='] = padding;
    return table;
}

struct Symbols {
    std::string_view letters;
    Table values;
};

// In the order of `Alphabet`.
constexpr std::array<Symbols, 3> alphabets{{{standardSymbols, makeTable(standardSymbols)},
                                            {urlSymbols, makeTable(urlSymbols)},
                                            {mailboxNameSymbols, makeTable(mailboxNameSymbols)}}};

const Symbols& symbolsOf(Alphabet alphabet) {
    return alphabets[static_cast<std::size_t>(alphabet)];
}

constexpr const Table& standardTable = alphabets[0].values;

// Collects six bits at a time and gives out whole bytes.
struct BitCollector {
    unsigned group = 0;
    // Bits still waiting in `group`: 6, 4, 2 and 0 after the first to the fourth symbol of a full
    // group.
    int bits = 0;

    void add(unsigned value, Bytes& bytes) {
        group = (group << 6) | value;
        bits += 6;
        // One byte at most can be complete, since 6 waiting bits and 6 new ones make 12. For "TQ"
        // the values 19 and 16 give 1232; shifted right by 4 that is the byte 77, and the 4 bits
        // kept are zero.
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(std::uint8_t(group >> bits));
            group &= (1u << bits) - 1;
        }
    }
};

} // namespace

void appendEncoded(std::string& out, ByteView bytes, Alphabet alphabet) {
    std::string_view symbols = symbolsOf(alphabet).letters;
    // Rounds up to whole groups of four: 4 bytes reserve 8 characters.
    out.reserve(out.size() + (bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        unsigned group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6)
            out += symbols[(group >> shift) & 63];
    }
    std::size_t rest = bytes.size() - i;
    if (rest == 0)
        return;
    // One left-over byte gives two symbols and two give three, with zeros for the missing low
    // bits. The byte 77 gives the values 19 and 16, "TQ", and the standard alphabet adds "==".
    unsigned group = bytes[i] << 16;
    if (rest == 2)
        group |= bytes[i + 1] << 8;
    out += symbols[(group >> 18) & 63];
    out += symbols[(group >> 12) & 63];
    if (rest == 2)
        out += symbols[(group >> 6) & 63];
    if (alphabet == Alphabet::standard)
        out.append(rest == 1 ? "==" : "=");
}

std::string encode(ByteView bytes, Alphabet alphabet) {
    std::string text;
    appendEncoded(text, bytes, alphabet);
    return text;
}

std::string encodeLines(ByteView bytes, std::size_t lineLength) {
    // `lineLength` must be at least 4, as the next line divides by this number. A length of 76
    // gives 57 bytes; because that is a multiple of three, padding can occur on the last line
    // only.
    const std::size_t bytesPerLine = lineLength / 4 * 3;
    std::size_t lines = (bytes.size() + bytesPerLine - 1) / bytesPerLine;
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4 + 2 * lines);
    for (std::size_t start = 0; start < bytes.size(); start += bytesPerLine) {
        if (start != 0)
            text += "\r\n";
        appendEncoded(text, bytes.subspan(start, std::min(bytesPerLine, bytes.size() - start)));
    }
    return text;
}

std::optional<Bytes> decode(std::string_view text, Alphabet alphabet) {
    if (alphabet == Alphabet::standard) {
        if (text.size() % 4 != 0)
            return std::nullopt;
        std::size_t padded = 0;
        // Takes off two at most; a third "=" stays in the text and fails the symbol test below.
        while (padded < 2 && padded < text.size() && text[text.size() - 1 - padded] == '=')
            ++padded;
        text.remove_suffix(padded);
    }
    const Table& table = symbolsOf(alphabet).values;
    Bytes bytes;
    bytes.reserve(text.size() * 3 / 4);
    BitCollector collector;
    for (char c : text) {
        std::uint8_t value = table[static_cast<unsigned char>(c)];
        if (value >= 64)
            return std::nullopt;
        collector.add(value, bytes);
    }
    // Six bits alone cannot end a group, and unused bits must be zero.
    if (collector.bits == 6 || collector.group != 0)
        return std::nullopt;
    return bytes;
}

std::optional<Bytes> decodeSkippingOthers(ByteView encoded) {
    Bytes out;
    out.reserve(encoded.size() / 4 * 3 + 3);
    std::uint32_t group = 0;
    int count = 0;
    bool padded = false;
    for (std::uint8_t byte : encoded) {
        std::uint8_t value = standardTable[byte];
        if (value == outside)
            continue;
        if (value == padding) {
            // Only noted here: more "=" or foreign bytes may follow, but a symbol after it makes
            // the input invalid. The number of "=" is not checked.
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
    // Symbols left after the last full group: two hold 12 bits, one byte and 4 spare bits; three
    // hold 18 bits, two bytes and 2 spare. The spare bits are dropped without a test, unlike in
    // decode. One symbol is too short for a byte.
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

Bytes decodeUpToPadding(std::string_view text) {
    Bytes bytes;
    BitCollector collector;
    for (char c : text) {
        std::uint8_t value = standardTable[static_cast<unsigned char>(c)];
        if (value == padding)
            break;
        if (value != outside)
            collector.add(value, bytes);
    }
    return bytes;
}

} // namespace tolmo::Base64
