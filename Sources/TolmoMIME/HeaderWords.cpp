/*
 * Replaces encoded words in header text with the characters they carry and copies the rest as
 * written. `decode` moves left to right: `nextWord` finds a well-formed word, `octetsOf` undoes
 * its B or Q encoding, and the octets gather in a `Run` until a word that can't join it, or the
 * end of the text, sends them through the charset decoder.
 */
#include "TolmoMIME/HeaderWords.h"

#include "TolmoMIME/Charset.h"
#include "TolmoMIME/QuotedPrintable.h"
#include "TolmoMIME/UnicodeText.h"
#include "TolmoShared/Base64.h"

#include <optional>

namespace tolmo::HeaderWords {

namespace {

// `begin` and `end` index the scanned text and the views point into it, so a word must not outlive
// that text.
struct EncodedWord {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string_view charset;
    char encoding = 'B';
    std::string_view encodedText;
};

// The end of the run of characters that are neither "?" nor whitespace, starting at `from`.
std::size_t endOfToken(std::string_view text, std::size_t from) {
    std::size_t i = from;
    while (i < text.size() && text[i] != '?') {
        std::size_t length = 0;
        if (UnicodeText::isWhitespace(UnicodeText::codePointAt(text, i, length)))
            break;
        i += length;
    }
    return i;
}

// The encoded word that starts exactly at `at`: "=?" charset "?" B|Q "?" text "?=".
std::optional<EncodedWord> wordAt(std::string_view text, std::size_t at) {
    std::size_t charsetEnd = endOfToken(text, at + 2);
    // An empty charset is refused, and the length test makes the two reads after the "?" safe. In
    // "=?utf-8?Q?a_b?=" `charsetEnd` is 7, the text runs from 10 to 13 and the word ends at 15.
    if (charsetEnd == at + 2 || charsetEnd + 3 > text.size() || text[charsetEnd] != '?')
        return std::nullopt;
    char encoding = text[charsetEnd + 1];
    if (encoding != 'B' && encoding != 'b' && encoding != 'Q' && encoding != 'q')
        return std::nullopt;
    if (text[charsetEnd + 2] != '?')
        return std::nullopt;
    std::size_t textBegin = charsetEnd + 3;
    std::size_t textEnd = endOfToken(text, textBegin);
    if (textEnd + 2 > text.size() || text[textEnd] != '?' || text[textEnd + 1] != '=')
        return std::nullopt;
    // Clearing bit 0x20 turns "b" and "q" into capitals, so `octetsOf` need only test for 'B'.
    return EncodedWord{at, textEnd + 2, text.substr(at + 2, charsetEnd - at - 2),
                       static_cast<char>(encoding & ~0x20), text.substr(textBegin, textEnd - textBegin)};
}

std::optional<EncodedWord> nextWord(std::string_view text, std::size_t from) {
    // A failed candidate moves the search on by one character only, so in "=?=?utf-8?Q?a?=" the
    // word at 2 is still found.
    for (std::size_t at = text.find("=?", from); at != std::string_view::npos; at = text.find("=?", at + 1)) {
        if (auto word = wordAt(text, at))
            return word;
    }
    return std::nullopt;
}

std::optional<Bytes> octetsOf(const EncodedWord& word) {
    if (word.encoding == 'B')
        return Base64::decodeSkippingOthers(bytesOf(word.encodedText));
    std::string spaced(word.encodedText);
    // In Q text "_" means a space. It is replaced before decoding, so that an underscore written
    // as "=5F" survives.
    for (char& c : spaced) {
        if (c == '_')
            c = ' ';
    }
    return QuotedPrintable::decode(bytesOf(spaced));
}

// The charset name before any RFC 2231 language ("utf-8*en"); none when the group names none.
std::optional<std::string_view> charsetOf(const EncodedWord& word) {
    std::string_view pieces = word.charset;
    while (!pieces.empty()) {
        std::size_t star = pieces.find('*');
        std::string_view piece = pieces.substr(0, star);
        if (!piece.empty())
            return piece;
        if (star == std::string_view::npos)
            break;
        pieces.remove_prefix(star + 1);
    }
    return std::nullopt;
}

bool isAllWhitespace(std::string_view text) {
    return UnicodeText::trimWhitespace(text).empty();
}

// Encoded words of one charset with only white space between them. Their octets are decoded together, as
// one writer may cut a character between two words; but not in a charset of escapes, where each word ends
// in its initial state and the joined escapes would read as an error.
struct Run {
    // The range takes in the white space between joined words, so a run that fails to decode can
    // be copied back exactly as written.
    std::size_t begin = 0;
    std::size_t end = 0;
    std::optional<std::string_view> charset;
    Bytes octets;

    bool continuesWith(std::optional<std::string_view> other) const {
        // Two words that both name no charset also join; equal `has_value` results make `*other`
        // valid here.
        return charset.has_value() == other.has_value() &&
               (!charset ||
                (UnicodeText::equalsIgnoringCase(*charset, *other) && !Charset::isStateful(*charset)));
    }
};

} // namespace

std::string decode(std::string_view text) {
    if (text.find("=?") == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::optional<Run> run;
    bool previousDecoded = false;
    auto finishRun = [&] {
        if (!run)
            return;
        if (auto decoded = Charset::decode(run->octets, run->charset)) {
            out.append(*decoded);
            previousDecoded = true;
        } else {
            out.append(text.substr(run->begin, run->end - run->begin));
            previousDecoded = false;
        }
        run.reset();
    };
    std::size_t position = 0;
    while (auto word = nextWord(text, position)) {
        std::string_view between = text.substr(position, word->begin - position);
        std::optional<Bytes> octets = octetsOf(*word);
        std::optional<std::string_view> charset = charsetOf(*word);
        // "=?utf-8?Q?=C3?= =?utf-8?Q?=A9?=" gathers C3 and A9 in one run, which decodes to a
        // single "é".
        if (run && octets && isAllWhitespace(between) && run->continuesWith(charset)) {
            run->octets.insert(run->octets.end(), octets->begin(), octets->end());
            run->end = word->end;
            position = word->end;
            continue;
        }
        // This must come before the test below, as flushing the run sets `previousDecoded`. White
        // space is dropped only between two decoded words, even of different charsets.
        finishRun();
        if (!(previousDecoded && isAllWhitespace(between)))
            out.append(between);
        if (octets) {
            run = Run{word->begin, word->end, charset, std::move(*octets)};
        } else {
            out.append(text.substr(word->begin, word->end - word->begin));
            previousDecoded = false;
        }
        position = word->end;
    }
    // The last run is still pending when no further word is found, and must go out before the
    // remaining text.
    finishRun();
    out.append(text.substr(position));
    return out;
}

} // namespace tolmo::HeaderWords
