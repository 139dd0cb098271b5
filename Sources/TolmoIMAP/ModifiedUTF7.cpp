/*
 * Converts mailbox names between UTF-8 and the modified UTF-7 of IMAP. Decoding copies printable
 * ASCII and turns each "&...-" run from base64 to UTF-16 units to UTF-8. Encoding reads code
 * points one by one and gathers those that need it in a run, which is written out when a plain
 * character or the end of the text comes. Both give up on the first invalid sequence, so no
 * partial name is returned.
 */
#include "TolmoIMAP/ModifiedUTF7.h"

#include "TolmoShared/Base64.h"

namespace tolmo::imap::modifiedUTF7 {
namespace {

bool standsForItself(char32_t c) {
    return c >= 0x20 && c <= 0x7e && c != '&';
}

void appendUTF8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xc0 | (c >> 6));
        out += char(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += char(0xe0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    } else {
        out += char(0xf0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3f));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    }
}

// The next code point of UTF-8 text, advancing `at`; none for a malformed, overlong or surrogate sequence.
std::optional<char32_t> nextUTF8(std::string_view text, std::size_t& at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned lead = byte(at);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || at + length > text.size())
        return std::nullopt;
    // The mask keeps the payload bits of the lead byte: 0x1f for two bytes, 0x0f for three, 0x07
    // for four.
    char32_t c = length == 1 ? lead : lead & (0x7f >> length);
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (byte(at + i) & 0x3f);
    }
    // Indexed by length, the least code point that needs that many bytes. C0 80 gives 0, less than
    // 0x80, and is refused as overlong.
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < smallest[length] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
        return std::nullopt;
    at += length;
    return c;
}

// Appends the characters of one encoded run (UTF-16 big-endian) as UTF-8.
bool decodeRun(const Bytes& units, std::string& out) {
    if (units.empty() || units.size() % 2 != 0)
        return false;
    for (std::size_t i = 0; i < units.size(); i += 2) {
        char32_t unit = (char32_t(units[i]) << 8) | units[i + 1];
        if (unit >= 0xd800 && unit <= 0xdbff) {
            if (i + 3 >= units.size())
                return false;
            char32_t low = (char32_t(units[i + 2]) << 8) | units[i + 3];
            if (low < 0xdc00 || low > 0xdfff)
                return false;
            // A surrogate pair makes one character: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // U+1F600. The extra step of two passes over the low half.
            unit = 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00);
            i += 2;
        } else if ((unit >= 0xdc00 && unit <= 0xdfff) || unit == 0) {
            return false;
        }
        appendUTF8(unit, out);
    }
    return true;
}

// The run must not be empty: "&" followed at once by "-" would be read back as a plain "&".
void encodeRun(const std::u32string& run, std::string& out) {
    Bytes units;
    for (char32_t c : run) {
        auto appendUnit = [&](char32_t unit) {
            units.push_back(std::uint8_t(unit >> 8));
            units.push_back(std::uint8_t(unit & 0xff));
        };
        if (c >= 0x10000) {
            appendUnit(0xd800 + ((c - 0x10000) >> 10));
            appendUnit(0xdc00 + ((c - 0x10000) & 0x3ff));
        } else {
            appendUnit(c);
        }
    }
    out += '&';
    Base64::appendEncoded(out, units, Base64::Alphabet::mailboxName);
    out += '-';
}

} // namespace

std::optional<std::string> decode(std::string_view name) {
    std::string out;
    std::size_t at = 0;
    while (at < name.size()) {
        char c = name[at];
        if (c != '&') {
            if (!standsForItself(static_cast<unsigned char>(c)))
                return std::nullopt;
            out += c;
            ++at;
            continue;
        }
        // The mailbox alphabet of base64 has no "-", so the first one after "&" ends the run.
        std::size_t end = name.find('-', at + 1);
        if (end == std::string_view::npos)
            return std::nullopt;
        if (end == at + 1) {
            out += '&';
        } else {
            auto units = Base64::decode(name.substr(at + 1, end - at - 1), Base64::Alphabet::mailboxName);
            if (!units || !decodeRun(*units, out))
                return std::nullopt;
        }
        at = end + 1;
    }
    return out;
}

std::optional<std::string> encode(std::string_view text) {
    std::string out;
    std::u32string run;
    std::size_t at = 0;
    while (at < text.size()) {
        auto c = nextUTF8(text, at);
        if (!c)
            return std::nullopt;
        // A waiting run goes out before the plain character, which keeps the order of the text.
        // "é&" becomes "&AOk-" and then "&-".
        if (standsForItself(*c) || *c == '&') {
            if (!run.empty())
                encodeRun(run, out);
            run.clear();
            out += *c == '&' ? "&-" : std::string(1, char(*c));
        } else {
            run += *c;
        }
    }
    // Text that ends in a run has no plain character after it to write the run out.
    if (!run.empty())
        encodeRun(run, out);
    return out;
}

} // namespace tolmo::imap::modifiedUTF7
