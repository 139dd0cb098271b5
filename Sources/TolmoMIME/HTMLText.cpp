#include "TolmoMIME/HTMLText.h"

#include "TolmoMIME/ICUString.h"
#include "TolmoMIME/Regex.h"
#include "TolmoMIME/UnicodeText.h"

#include <array>
#include <cstdint>
#include <unicode/locid.h>
#include <vector>

namespace tolmo::HTMLText {

namespace {

// The whole element of one name with its content; no word boundary after the name, no blank in the end tag.
const std::array<Regex, 4>& hiddenElements() {
    static const std::array<Regex, 4> patterns{
        Regex(u"(?is)<head.*?</head>"), Regex(u"(?is)<style.*?</style>"), Regex(u"(?is)<script.*?</script>"),
        Regex(u"(?is)<title.*?</title>")};
    return patterns;
}

struct Entity {
    std::u16string_view name;
    char16_t text;
};
constexpr std::array<Entity, 7> entities{{{u"nbsp", u' '},
                                          {u"amp", u'&'},
                                          {u"lt", u'<'},
                                          {u"gt", u'>'},
                                          {u"quot", u'"'},
                                          {u"apos", u'\''},
                                          {u"#39", u'\''}}};

void appendReference(const icu::RegexMatcher& match, icu::UnicodeString& out) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString name = match.group(1, status);
    name.toLower(icu::Locale::getRoot());
    std::u16string_view view(name.getBuffer(), static_cast<std::size_t>(name.length()));
    for (const Entity& entity : entities) {
        if (entity.name == view) {
            out.append(static_cast<UChar>(entity.text));
            return;
        }
    }
    if (view.size() > 1 && view.front() == u'#') {
        std::uint64_t value = 0;
        bool decimal = true;
        for (char16_t c : view.substr(1)) {
            if (c < u'0' || c > u'9') {
                decimal = false;
                break;
            }
            value = value * 10 + (c - u'0');
            if (value > 0xFFFFFFFFull) {
                decimal = false;
                break;
            }
        }
        if (decimal && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) {
            out.append(static_cast<UChar32>(value));
            return;
        }
    }
    out.append(match.group(status));
}

icu::UnicodeString plainTextOf(const icu::UnicodeString& html) {
    static const Regex anyTag(u"<[^>]*>");
    static const Regex reference(u"&(#?[a-zA-Z0-9]+);");
    static const icu::UnicodeString space(u" ");
    icu::UnicodeString text = html;
    for (const Regex& element : hiddenElements())
        text = element.replaceAll(text, space);
    text = anyTag.replaceAll(text, space);
    return reference.replaceAll(text, appendReference);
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

std::string plainText(std::string_view html) {
    if (html.empty())
        return {};
    return ICUString::toUTF8(plainTextOf(ICUString::fromUTF8(html)));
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
    std::string flat = ICUString::toUTF8(plainTextOf(text));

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
