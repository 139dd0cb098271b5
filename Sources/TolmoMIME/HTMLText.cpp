#include "TolmoMIME/HTMLText.h"

#include "TolmoMIME/Charset.h"
#include "TolmoMIME/HTMLEntities.h"
#include "TolmoMIME/ICUString.h"
#include "TolmoMIME/Regex.h"
#include "TolmoMIME/UnicodeText.h"
#include "TolmoShared/ASCIICase.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tolmo::HTMLText {

namespace {

// The first `needle` (which begins with "<" or "-", in lower case) at or after `from`, letters compared
// without regard to case.
std::size_t findIgnoringCase(std::string_view text, std::string_view needle, std::size_t from) {
    for (std::size_t at = text.find(needle.front(), from); at != std::string_view::npos;
         at = text.find(needle.front(), at + 1)) {
        if (ASCIICase::equal(text.substr(at, needle.size()), needle))
            return at;
    }
    return std::string_view::npos;
}

// Whether what stands at `at` opens a tag or comment by the HTML tokenizer's rules: "<" followed by a
// letter, "/", "!" or "?". A "<" before anything else is text.
bool opensMarkup(std::string_view text, std::size_t at) {
    if (at + 1 >= text.size())
        return false;
    char next = text[at + 1];
    return (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || next == '/' || next == '!' ||
           next == '?';
}

enum class Unclosed { text, markup };

// One pass: every match from `open` to the nearest `close` after it becomes one space; with
// `Unclosed::markup` an opening without a close runs to the end of the text, as the HTML tokenizer reads a
// comment or tag left open. Each pass is linear: once an opening has no close after it, no later one has
// either.
std::string replacingSpans(std::string_view text, std::string_view open, std::string_view close,
                           Unclosed unclosed = Unclosed::text) {
    std::string out;
    out.reserve(text.size());
    std::size_t position = 0;
    while (true) {
        std::size_t begin = findIgnoringCase(text, open, position);
        std::size_t end =
            begin == std::string_view::npos ? begin : findIgnoringCase(text, close, begin + open.size());
        if (end == std::string_view::npos) {
            if (begin == std::string_view::npos || unclosed == Unclosed::text)
                break;
            while (begin != std::string_view::npos && !opensMarkup(text, begin))
                begin = findIgnoringCase(text, open, begin + 1);
            if (begin == std::string_view::npos)
                break;
            out.append(text.substr(position, begin - position));
            out.push_back(' ');
            position = text.size();
            break;
        }
        out.append(text.substr(position, begin - position));
        out.push_back(' ');
        position = end + close.size();
    }
    out.append(text.substr(position));
    return out;
}

// A numeric reference's code point as HTML reads it: none that names nothing, a surrogate or a number past
// Unicode reads as U+FFFD, and 0x80 to 0x9F as the Windows-1252 characters that old pages meant. The empty
// text when the digits aren't all of the base.
std::string numericReference(std::string_view digits, unsigned base) {
    std::uint32_t value = 0;
    for (char c : digits) {
        unsigned digit = c >= '0' && c <= '9'   ? c - '0'
                         : c >= 'a' && c <= 'f' ? c - 'a' + 10
                         : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                : base;
        if (digit >= base)
            return {};
        value = std::min<std::uint32_t>(value * base + digit, 0x110000);
    }
    std::string out;
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        UnicodeText::appendUTF8(out, 0xFFFD);
    } else if (value >= 0x80 && value <= 0x9F) {
        std::uint8_t byte = static_cast<std::uint8_t>(value);
        out = Charset::windows1252ToUTF8(ByteView(&byte, 1));
    } else {
        UnicodeText::appendUTF8(out, value);
    }
    return out;
}

// The text of a reference's name (what stands between "&" and ";"), or the empty text when it names none.
std::string referenceText(std::string_view name) {
    if (name.size() > 2 && name[0] == '#' && (name[1] == 'x' || name[1] == 'X'))
        return numericReference(name.substr(2), 16);
    if (name.size() > 1 && name[0] == '#')
        return numericReference(name.substr(1), 10);
    return std::string(HTMLEntities::text(name).value_or(""));
}

bool isAlphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Every "&", an optional "#", letters and digits, and ";" replaced by the text it names; references that name
// nothing stay as written.
std::string decodingReferences(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t position = 0;
    for (std::size_t amp = text.find('&'); amp != std::string_view::npos; amp = text.find('&', amp + 1)) {
        std::size_t nameBegin = amp + 1;
        std::size_t end = nameBegin + (nameBegin < text.size() && text[nameBegin] == '#');
        std::size_t digitsBegin = end;
        while (end < text.size() && isAlphanumeric(text[end]))
            ++end;
        if (end == digitsBegin || end >= text.size() || text[end] != ';')
            continue;
        std::string decoded = referenceText(text.substr(nameBegin, end - nameBegin));
        if (decoded.empty()) {
            amp = end;
            continue;
        }
        out.append(text.substr(position, amp - position));
        out.append(decoded);
        position = end + 1;
        amp = end;
    }
    out.append(text.substr(position));
    return out;
}

// Lines end at LF, but not at the LF of a CR LF pair, which is one character.
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && !(i > 0 && text[i - 1] == '\r')) {
            out.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(text.substr(start));
    return out;
}

std::string collapsedSpaces(std::string_view line) {
    std::string out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        if (i > start) {
            if (!out.empty())
                out.push_back(' ');
            out.append(line.substr(start, i - start));
        }
    }
    return out;
}

} // namespace

// Linear passes over the UTF-8 text, in the order of the rule: comments (conditional ones included, whatever
// they hold), then the hidden elements by name, then every tag, then references.
std::string plainText(std::string_view html) {
    if (html.empty())
        return {};
    std::string text = replacingSpans(html, "<!--", "-->", Unclosed::markup);
    // No word boundary after the name ("<header" opens a head element) and no blank in the end tag.
    for (auto [open, close] : {std::pair{"<head", "</head>"}, std::pair{"<style", "</style>"},
                               std::pair{"<script", "</script>"}, std::pair{"<title", "</title>"}})
        text = replacingSpans(text, open, close);
    text = replacingSpans(text, "<", ">", Unclosed::markup);
    return decodingReferences(text);
}

std::string plainPart(std::string_view html) {
    if (html.empty())
        return {};
    static const Regex inlineTag(
        u"(?i)<\\/?(b|i|u|s|em|strong|span|a|font|small|big|sub|sup|code|strike|mark)\\b[^>]*>");
    static const Regex lineBreak(u"(?i)<br\\s*\\/?>");
    static const Regex listItem(u"(?i)<li[^>]*>");
    static const Regex blockEnd(u"(?i)<\\/(p|div|h[1-6]|ul|ol|tr|blockquote)>");
    icu::UnicodeString text = ICUString::fromUTF8(html);
    text = inlineTag.replaceAll(text, icu::UnicodeString());
    text = lineBreak.replaceAll(text, icu::UnicodeString(u"\n"));
    text = listItem.replaceAll(text, icu::UnicodeString(u"\n- "));
    text = blockEnd.replaceAll(text, icu::UnicodeString(u"\n"));
    std::string flat = plainText(ICUString::toUTF8(text));

    std::vector<std::string> kept;
    for (std::string_view line : lines(flat)) {
        std::string collapsed = collapsedSpaces(line);
        if (collapsed.empty() && !kept.empty() && kept.back().empty())
            continue;
        kept.push_back(std::move(collapsed));
    }
    std::string joined;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0)
            joined.push_back('\n');
        joined.append(kept[i]);
    }
    return std::string(UnicodeText::trimWhitespace(joined));
}

} // namespace tolmo::HTMLText
