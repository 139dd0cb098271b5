/*
 * Checks header values against strict grammars without changing them. Small character tests build
 * up to atoms, tokens, quoted strings and domain literals, and the public checks split a value at
 * its separators and hand each piece to one of these. Line breaks and other ASCII control
 * characters pass none of the checks, which is what lets MessageBuilder write accepted values into
 * a header as they are. The utf8 flag travels down from isReceivedAddrSpec and widens atoms and
 * quoted strings only.
 */
#include "TolmoMIME/Building/HeaderSyntax.h"

#include <algorithm>

namespace tolmo::HeaderSyntax {
namespace {

constexpr std::size_t maxLineLength = 998;

// UTF-8 beyond ASCII, which RFC 6532 lets received mail carry in atoms and quoted strings.
bool isUTF8Byte(char c, bool utf8) {
    // The cast matters where char is signed: bytes from 0x80 up would otherwise compare as
    // negative.
    return utf8 && static_cast<unsigned char>(c) >= 0x80;
}

bool isAtext(char c, bool utf8 = false) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || isUTF8Byte(c, utf8))
        return true;
    return std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
}

bool isDotAtom(std::string_view text, bool utf8 = false) {
    // A dot must have an atom on both sides, so "a..b", ".a" and "a." fail.
    if (text.empty() || text.front() == '.' || text.back() == '.' ||
        text.find("..") != std::string_view::npos)
        return false;
    return std::all_of(text.begin(), text.end(), [&](char c) { return c == '.' || isAtext(c, utf8); });
}

bool isPrintable(char c) {
    return c > ' ' && c < 0x7F;
}

// "[" printable ASCII other than "[", "]" and "\" "]"
bool isDomainLiteral(std::string_view text) {
    if (text.size() < 2 || text.front() != '[' || text.back() != ']')
        return false;
    // The brackets themselves are left out of the range; "[]" passes, as nothing stands between
    // them.
    return std::all_of(text.begin() + 1, text.end() - 1,
                       [](char c) { return isPrintable(c) && c != '[' && c != ']' && c != '\\'; });
}

// A quoted string of printable ASCII and spaces, with backslash pairs.
bool isQuotedString(std::string_view text, bool utf8 = false) {
    if (text.size() < 2 || text.front() != '"' || text.back() != '"')
        return false;
    auto isQuotable = [&](char c) { return isPrintable(c) || c == ' ' || isUTF8Byte(c, utf8); };
    // Stops before the closing quote, which the size test above has shown to be distinct from the
    // opening one.
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        char c = text[i];
        if (c == '\\') {
            // A backslash may not use up the closing quote: in "a\" the escaped character is the
            // last one, so the string never ends and is refused.
            if (++i + 1 >= text.size() || !isQuotable(text[i]))
                return false;
        } else if (c == '"' || !isQuotable(c)) {
            return false;
        }
    }
    return true;
}

bool isTokenCharacter(char c) {
    // Spaces fail isPrintable already, so the list needs only the separators.
    return isPrintable(c) && std::string_view("()<>@,;:\\\"/[]?=").find(c) == std::string_view::npos;
}

bool isToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), isTokenCharacter);
}

std::string_view trimmedSpaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace

bool isMessageID(std::string_view text) {
    // Five characters is the shortest form, "<a@b>".
    if (text.size() < 5 || text.size() > maxLineLength || text.front() != '<' || text.back() != '>')
        return false;
    auto inner = text.substr(1, text.size() - 2);
    auto at = inner.find('@');
    if (at == std::string_view::npos)
        return false;
    auto left = inner.substr(0, at), right = inner.substr(at + 1);
    return isDotAtom(left) && (isDotAtom(right) || isDomainLiteral(right));
}

namespace {

bool isAddrSpec(std::string_view text, bool utf8) {
    if (text.size() > maxLineLength)
        return false;
    // The last "@" is the separator, since a quoted local part may hold one itself, as in
    // "a@b"@example.com.
    auto at = text.rfind('@');
    if (at == std::string_view::npos)
        return false;
    auto local = text.substr(0, at), domain = text.substr(at + 1);
    return (isDotAtom(local, utf8) || isQuotedString(local, utf8)) &&
           (isDotAtom(domain, utf8) || isDomainLiteral(domain));
}

} // namespace

bool isAddrSpec(std::string_view text) {
    return isAddrSpec(text, false);
}

bool isReceivedAddrSpec(std::string_view text) {
    return isAddrSpec(text, true);
}

bool isMIMEType(std::string_view text) {
    if (text.size() > maxLineLength)
        return false;
    auto end = text.find(';');
    // Not trimmed, so a space before the first ";" fails the token test, while spaces around a
    // parameter's name and value are allowed.
    auto type = text.substr(0, end);
    auto slash = type.find('/');
    if (slash == std::string_view::npos || !isToken(type.substr(0, slash)) ||
        !isToken(type.substr(slash + 1)))
        return false;
    // Each round starts with `end` at the ";" before a parameter. A ";" with nothing after it
    // finds no "=" and is refused.
    while (end != std::string_view::npos) {
        text.remove_prefix(end + 1);
        // A quoted value may hold ";", so the parameter ends after its closing quote.
        auto equals = text.find('=');
        if (equals == std::string_view::npos || !isToken(trimmedSpaces(text.substr(0, equals))))
            return false;
        auto rest = text.substr(equals + 1);
        while (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
        std::size_t valueLength;
        if (!rest.empty() && rest.front() == '"') {
            valueLength = 1;
            // Steps over backslash pairs so that an escaped quote does not end the value. A pair
            // at the very end can carry valueLength past the size, which the test below catches.
            while (valueLength < rest.size() && rest[valueLength] != '"')
                valueLength += rest[valueLength] == '\\' ? 2 : 1;
            if (valueLength >= rest.size() || !isQuotedString(rest.substr(0, valueLength + 1)))
                return false;
            // Counts the closing quote too: for "a;b" the loop stops at 4 and the value is 5
            // characters long.
            ++valueLength;
        } else {
            valueLength = std::min(rest.find(';'), rest.size());
            if (!isToken(trimmedSpaces(rest.substr(0, valueLength))))
                return false;
        }
        auto after = rest.substr(valueLength);
        while (!after.empty() && after.front() == ' ')
            after.remove_prefix(1);
        // Matters after a quoted value, where text such as "a"b would otherwise slip through; an
        // unquoted value already runs up to the ";" or the end.
        if (!after.empty() && after.front() != ';')
            return false;
        text = after;
        // What remains begins with the next ";", hence position 0.
        end = text.empty() ? std::string_view::npos : 0;
    }
    return true;
}

bool isBoundary(std::string_view text) {
    if (text.empty() || text.size() > 70 || text.back() == ' ')
        return false;
    // The set has neither a quote nor a backslash, so a boundary can stand between quotes without
    // escapes.
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("'()+_,-./:=? ").find(c) != std::string_view::npos;
    });
}

} // namespace tolmo::HeaderSyntax
