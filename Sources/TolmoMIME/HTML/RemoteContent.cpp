/*
 * Searches HTML as plain text for three patterns that make a page load something: an attribute, a
 * CSS url( and an @import. Each pattern is tried at every offset with a fresh Scanner, whose
 * methods move forward over what they match, and the first hit ends the search. No tags are
 * parsed, so message text that merely looks like such an attribute counts too.
 */
#include "TolmoMIME/HTML/RemoteContent.h"

#include "TolmoMIME/UnicodeText.h"
#include "TolmoShared/ASCIICase.h"

namespace tolmo::RemoteContent {

namespace {

class Scanner {
public:
    Scanner(std::string_view text, std::size_t position) : text(text), position(position) {}

    bool word(std::string_view expected) {
        // A failed match leaves the position where it was, so callers can go on to try something
        // else from the same place.
        if (position + expected.size() > text.size() ||
            !ASCIICase::equal(text.substr(position, expected.size()), expected))
            return false;
        position += expected.size();
        return true;
    }

    bool character(char c) {
        if (position >= text.size() || text[position] != c)
            return false;
        ++position;
        return true;
    }

    // White space in the Unicode sense, as the rule's \s; how many characters were skipped.
    std::size_t whitespace() {
        std::size_t count = 0;
        while (position < text.size()) {
            std::size_t length = 1;
            if (!UnicodeText::isWhitespace(UnicodeText::codePointAt(text, position, length)))
                break;
            position += length;
            ++count;
        }
        return count;
    }

    // ["']? \s* (https?: | two of "/" and "\"): a page of the web loads an address that names a host
    // without a scheme from that host.
    bool remoteAddress() {
        // The quote is optional, so both results may be false; unquoted values and url( without
        // quotes go through here too.
        if (!character('"'))
            character('\'');
        whitespace();
        if (slash() && slash())
            return true;
        if (!word("http"))
            return false;
        // The result is ignored on purpose: "http:" and "https:" both reach the colon, whereas
        // "httpx:" fails there.
        word("s");
        return character(':');
    }

    // "/" or "\", after any tabs and line breaks, which browsers drop from addresses.
    bool slash() {
        while (position < text.size() &&
               (text[position] == '\t' || text[position] == '\n' || text[position] == '\r'))
            ++position;
        return character('/') || character('\\');
    }

private:
    std::string_view text;
    std::size_t position;
};

bool attributeAt(std::string_view html, std::size_t i) {
    // Each name starts again from the same offset. For "srcset=" the try with "src" matches the
    // word but fails at the "=", and the third name then matches in full.
    for (std::string_view name : {"src", "background", "srcset"}) {
        Scanner scanner(html, i);
        if (!scanner.word(name))
            continue;
        scanner.whitespace();
        if (!scanner.character('='))
            continue;
        scanner.whitespace();
        if (scanner.remoteAddress())
            return true;
    }
    return false;
}

bool urlAt(std::string_view html, std::size_t i) {
    Scanner scanner(html, i);
    if (!scanner.word("url("))
        return false;
    scanner.whitespace();
    return scanner.remoteAddress();
}

bool importAt(std::string_view html, std::size_t i) {
    Scanner scanner(html, i);
    // At least one blank is required after the keyword, so an @import with its quote directly
    // behind it doesn't match.
    return scanner.word("@import") && scanner.whitespace() > 0 && scanner.remoteAddress();
}

template <typename Rule> bool anywhere(std::string_view html, Rule rule) {
    for (std::size_t i = 0; i < html.size(); ++i) {
        if (rule(html, i))
            return true;
    }
    return false;
}

} // namespace

bool isReferenced(std::string_view html) {
    return anywhere(html, attributeAt) || anywhere(html, urlAt) || anywhere(html, importAt);
}

} // namespace tolmo::RemoteContent
