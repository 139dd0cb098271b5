/*
 * Reads CSS text into tokens and writes tokens back as CSS text. tokenize() turns the bytes into
 * code points with one kind of line break, then a Tokenizer walks them once, skipping comments and
 * picking each token from its first few characters. Names, strings and addresses are stored with
 * their escapes decoded, while numbers keep their spelling. serialize() goes the other way one
 * token at a time, escaping whatever would be read differently, and asks runTogether() whether the
 * token before it needs a separator.
 */
#include "TolmoMIME/HTML/CSSTokenizer.h"

#include "TolmoMIME/UnicodeText.h"

#include <cstdio>

namespace tolmo::CSS {

namespace {

// Lies above the last code point, 0x10FFFF, so it cannot be mistaken for a character; at() returns
// it for each read past the end.
constexpr char32_t endOfInput = 0xFFFFFFFF;
// Stands in for NUL and for escapes that name no character.
constexpr char32_t replacement = 0xFFFD;

bool isDigit(char32_t c) {
    return c >= '0' && c <= '9';
}

bool isHexDigit(char32_t c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isNameStart(char32_t c) {
    // The range from 0x80 has no upper bound, so endOfInput must be excluded by hand:
    // consumeName() would otherwise take the end for a letter and never stop.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 0x80 && c != endOfInput);
}

bool isNameCharacter(char32_t c) {
    return isNameStart(c) || isDigit(c) || c == '-';
}

bool isWhitespace(char32_t c) {
    // CR and FF need no test here because codePoints() has already made them LF.
    return c == '\n' || c == '\t' || c == ' ';
}

bool isNonPrintable(char32_t c) {
    // consumeURL() gives up an unquoted address that holds one of these raw, and appendQuoted()
    // writes them as escapes.
    return c <= 0x08 || c == 0x0B || (c >= 0x0E && c <= 0x1F) || c == 0x7F;
}

// The input as code points after CSS's preprocessing: CR LF, CR and FF as LF, NUL as U+FFFD.
std::vector<char32_t> codePoints(std::string_view css) {
    std::vector<char32_t> out;
    // A code point takes at least one byte, so the byte count is room enough.
    out.reserve(css.size());
    for (std::size_t i = 0; i < css.size();) {
        std::size_t length = 1;
        char32_t c = UnicodeText::codePointAt(css, i, length);
        i += length;
        if (c == '\r') {
            // CR LF must become one line break, because an escape swallows one whitespace
            // character after it and not two.
            if (i < css.size() && css[i] == '\n')
                ++i;
            c = '\n';
        } else if (c == '\f') {
            c = '\n';
        } else if (c == 0) {
            // As U+FFFD it counts as a name character, so a NUL inside a name does not split it.
            c = replacement;
        }
        out.push_back(c);
    }
    return out;
}

// Holds the code points and the index of the next unread one, which moves forward only. The tests
// look ahead without moving; the consume functions move past what they return. One object serves
// one run().
class Tokenizer {
public:
    explicit Tokenizer(std::string_view css) : input(codePoints(css)) {}

    std::optional<std::vector<Token>> run(std::size_t mostTokens) {
        std::vector<Token> tokens;
        while (true) {
            skipComments();
            if (at(0) == endOfInput)
                return tokens;
            if (tokens.size() >= mostTokens)
                return std::nullopt;
            tokens.push_back(next());
        }
    }

private:
    std::vector<char32_t> input;
    std::size_t position = 0;

    // Reading past the end is allowed, so the tests can look several characters ahead without
    // checking bounds.
    char32_t at(std::size_t offset) const {
        return position + offset < input.size() ? input[position + offset] : endOfInput;
    }

    void skipComments() {
        // A loop, since one comment may follow another directly.
        while (at(0) == '/' && at(1) == '*') {
            position += 2;
            while (at(0) != endOfInput && !(at(0) == '*' && at(1) == '/'))
                ++position;
            // A comment that is never closed ends with the input; the bound keeps position from
            // passing the end.
            position = std::min(position + 2, input.size());
        }
    }

    // The end of the input counts as a valid second character: a lone backslash at the end begins
    // an identifier, and consumeEscape() gives U+FFFD for it.
    static bool isValidEscape(char32_t first, char32_t second) { return first == '\\' && second != '\n'; }

    // Looks at up to three characters from `offset`: "-a", "--" and "-\41" start an identifier,
    // "-1" does not. The offset lets next() look behind an "@" before taking it.
    bool startsIdentifier(std::size_t offset) const {
        char32_t first = at(offset);
        if (first == '-')
            return isNameStart(at(offset + 1)) || at(offset + 1) == '-' ||
                   isValidEscape(at(offset + 1), at(offset + 2));
        if (isNameStart(first))
            return true;
        return isValidEscape(first, at(offset + 1));
    }

    // A sign or a point counts only with a digit to follow: "+.5" and ".5" start a number, "+."
    // and "." do not.
    bool startsNumber() const {
        char32_t first = at(0);
        if (first == '+' || first == '-')
            return isDigit(at(1)) || (at(1) == '.' && isDigit(at(2)));
        if (first == '.')
            return isDigit(at(1));
        return isDigit(first);
    }

    // After the backslash.
    char32_t consumeEscape() {
        char32_t c = at(0);
        if (c == endOfInput)
            return replacement;
        ++position;
        if (!isHexDigit(c))
            return c;
        // The letters of a hex digit lie above '9', so one comparison tells them apart, and | 0x20
        // folds their case. Six digits at most give 0xFFFFFF, which cannot overflow.
        char32_t value = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        for (int digits = 1; digits < 6 && isHexDigit(at(0)); ++digits, ++position) {
            char32_t d = at(0);
            value = value * 16 + (d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
        }
        // One whitespace character belongs to the escape as its end: "\41 b" reads as "Ab", while
        // "\41b" is the single character U+041B.
        if (isWhitespace(at(0)))
            ++position;
        // Zero, surrogates and values past the last code point name no character and must not
        // reach appendUTF8().
        if (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
            return replacement;
        return value;
    }

    // Returns the decoded name, so "u\72l" comes back as "url" and is compared as such. It returns
    // an empty name when no name starts here, so callers test for that first.
    std::string consumeName() {
        std::string name;
        while (true) {
            char32_t c = at(0);
            if (isNameCharacter(c)) {
                UnicodeText::appendUTF8(name, c);
                ++position;
            } else if (isValidEscape(c, at(1))) {
                ++position;
                UnicodeText::appendUTF8(name, consumeEscape());
            } else {
                return name;
            }
        }
    }

    // The opening quote is already passed. A string still open at the end of the input counts as
    // complete, but one broken by a line break is bad and loses its text.
    Token consumeString(char32_t quote) {
        Token token{TokenType::string, {}, {}};
        while (true) {
            char32_t c = at(0);
            if (c == endOfInput)
                return token;
            if (c == '\n')
                return Token{TokenType::badString, {}, {}}; // the line break starts the next token
            ++position;
            if (c == quote)
                return token;
            if (c == '\\') {
                // A backslash that ends the input adds nothing; the next turn of the loop sees the
                // end and returns the string.
                if (at(0) == endOfInput)
                    continue;
                // An escaped line break continues the string on the next line and is left out of
                // its value.
                if (at(0) == '\n') {
                    ++position;
                    continue;
                }
                UnicodeText::appendUTF8(token.value, consumeEscape());
                continue;
            }
            UnicodeText::appendUTF8(token.value, c);
        }
    }

    // Skips the rest of a spoiled url() to its ")". Escapes are read whole so that "\)" does not
    // end it early.
    void consumeBadURLRemnants() {
        while (true) {
            char32_t c = at(0);
            if (c == endOfInput)
                return;
            ++position;
            if (c == ')')
                return;
            if (isValidEscape(c, at(0)))
                consumeEscape();
        }
    }

    // Starts just after "url(". An address still open at the end of the input is kept as a url
    // token.
    Token consumeURL() {
        Token token{TokenType::url, {}, {}};
        while (isWhitespace(at(0)))
            ++position;
        while (true) {
            char32_t c = at(0);
            if (c == endOfInput)
                return token;
            ++position;
            if (c == ')')
                return token;
            if (isWhitespace(c)) {
                // Blanks may stand only before the closing parenthesis: "url( a )" gives the
                // address "a", while "url(a b)" is a bad URL.
                while (isWhitespace(at(0)))
                    ++position;
                if (at(0) == ')' || at(0) == endOfInput) {
                    if (at(0) == ')')
                        ++position;
                    return token;
                }
                consumeBadURLRemnants();
                return Token{TokenType::badURL, {}, {}};
            }
            if (c == '"' || c == '\'' || c == '(' || isNonPrintable(c)) {
                consumeBadURLRemnants();
                return Token{TokenType::badURL, {}, {}};
            }
            if (c == '\\') {
                if (isValidEscape(c, at(0))) {
                    UnicodeText::appendUTF8(token.value, consumeEscape());
                    continue;
                }
                consumeBadURLRemnants();
                return Token{TokenType::badURL, {}, {}};
            }
            UnicodeText::appendUTF8(token.value, c);
        }
    }

    Token consumeIdentLike() {
        std::string name = consumeName();
        if (at(0) != '(')
            return Token{TokenType::ident, std::move(name), {}};
        ++position;
        // Compares the decoded name, so an escaped or upper-case spelling of url is recognised
        // too.
        bool isURL =
            name.size() == 3 && (name[0] | 0x20) == 'u' && (name[1] | 0x20) == 'r' && (name[2] | 0x20) == 'l';
        if (!isURL)
            return Token{TokenType::function, std::move(name), {}};
        // Leaves at most one whitespace character, so looking one further is enough to find a
        // quote. If there is one, the blank that is left becomes a token of its own.
        while (isWhitespace(at(0)) && isWhitespace(at(1)))
            ++position;
        char32_t first = isWhitespace(at(0)) ? at(1) : at(0);
        // A quoted address therefore comes out as a function token named url with a string token
        // after it, not as a url token. Whoever looks for addresses must handle both shapes.
        if (first == '"' || first == '\'')
            return Token{TokenType::function, std::move(name), {}};
        return consumeURL();
    }

    // Collects the number as spelled. What is taken is a sign, a digit, a point or an "e", so
    // narrowing to char loses nothing.
    Token consumeNumeric() {
        std::string number;
        auto take = [&] {
            number.push_back(static_cast<char>(at(0)));
            ++position;
        };
        if (at(0) == '+' || at(0) == '-')
            take();
        while (isDigit(at(0)))
            take();
        // The point belongs to the number only before a digit: "1." is the number 1 and then a
        // delim.
        if (at(0) == '.' && isDigit(at(1))) {
            take();
            while (isDigit(at(0)))
                take();
        }
        // An "e" is an exponent only when digits follow, perhaps after a sign: "1e3" is one
        // number, "1em" a dimension with the unit "em".
        if ((at(0) == 'e' || at(0) == 'E') &&
            (isDigit(at(1)) || ((at(1) == '+' || at(1) == '-') && isDigit(at(2))))) {
            take();
            if (!isDigit(at(0)))
                take();
            while (isDigit(at(0)))
                take();
        }
        if (startsIdentifier(0))
            return Token{TokenType::dimension, std::move(number), consumeName()};
        if (at(0) == '%') {
            ++position;
            return Token{TokenType::percentage, std::move(number), {}};
        }
        return Token{TokenType::number, std::move(number), {}};
    }

    Token delim(char32_t c) {
        Token token{TokenType::delim, {}, {}};
        UnicodeText::appendUTF8(token.value, c);
        return token;
    }

    // Must not be called at the end of the input, where it would return endOfInput as a delim.
    // Each path moves position by at least one, which is what lets run() finish.
    Token next() {
        char32_t c = at(0);
        if (isWhitespace(c)) {
            while (isWhitespace(at(0)))
                ++position;
            return Token{TokenType::whitespace, {}, {}};
        }
        switch (c) {
        case '"':
        case '\'':
            ++position;
            return consumeString(c);
        case '#':
            // A hash needs only name characters, not the start of an identifier, so "#1a" is a
            // hash as well.
            if (isNameCharacter(at(1)) || isValidEscape(at(1), at(2))) {
                ++position;
                return Token{TokenType::hash, consumeName(), {}};
            }
            break;
        case '(':
            ++position;
            return Token{TokenType::openParen, {}, {}};
        case ')':
            ++position;
            return Token{TokenType::closeParen, {}, {}};
        case '[':
            ++position;
            return Token{TokenType::openSquare, {}, {}};
        case ']':
            ++position;
            return Token{TokenType::closeSquare, {}, {}};
        case '{':
            ++position;
            return Token{TokenType::openCurly, {}, {}};
        case '}':
            ++position;
            return Token{TokenType::closeCurly, {}, {}};
        case ',':
            ++position;
            return Token{TokenType::comma, {}, {}};
        case ':':
            ++position;
            return Token{TokenType::colon, {}, {}};
        case ';':
            ++position;
            return Token{TokenType::semicolon, {}, {}};
        case '+':
        case '.':
            if (startsNumber())
                return consumeNumeric();
            break;
        case '-':
            if (startsNumber())
                return consumeNumeric();
            // Must come before the identifier test: "--" starts an identifier, so "-->" would
            // otherwise be read as the name "--" and a ">".
            if (at(1) == '-' && at(2) == '>') {
                position += 3;
                return Token{TokenType::cdc, {}, {}};
            }
            if (startsIdentifier(0))
                return consumeIdentLike();
            break;
        case '<':
            if (at(1) == '!' && at(2) == '-' && at(3) == '-') {
                position += 4;
                return Token{TokenType::cdo, {}, {}};
            }
            break;
        case '@':
            if (startsIdentifier(1)) {
                ++position;
                return Token{TokenType::atKeyword, consumeName(), {}};
            }
            break;
        case '\\':
            if (isValidEscape(c, at(1)))
                return consumeIdentLike();
            break;
        default:
            if (isDigit(c))
                return consumeNumeric();
            if (isNameStart(c))
                return consumeIdentLike();
        }
        // Reached by whatever starts no longer token; it becomes a delim of one character.
        ++position;
        return delim(c);
    }
};

// The space ends the escape; without it "<" before an "a" would be written "\3ca" and read back as
// one other character. The longest result, a backslash, eight digits, the space and the final NUL,
// fits the buffer.
void appendHexEscape(std::string& out, char32_t c) {
    char buffer[12];
    std::snprintf(buffer, sizeof buffer, "\\%x ", static_cast<unsigned>(c));
    out += buffer;
}

// A name as CSS reads it back: characters that are not name characters escaped, and so is a start that would
// not begin an identifier when `asIdentifier`.
void appendName(std::string& out, std::string_view name, bool asIdentifier) {
    // An identifier "1a" is written "\31 a", and a lone "-" as "\2d ". A hash passes false for
    // `asIdentifier` and keeps its leading digit.
    for (std::size_t i = 0; i < name.size();) {
        std::size_t length = 1;
        char32_t c = UnicodeText::codePointAt(name, i, length);
        bool first = i == 0;
        i += length;
        if (asIdentifier && first && (isDigit(c) || (c == '-' && name.size() == 1))) {
            // i is already past c here, so the test picks the character that began at index 1:
            // "-1" becomes "-\31 ".
            appendHexEscape(out, c);
        } else if (asIdentifier && i == 1 + length && name[0] == '-' && isDigit(c)) {
            appendHexEscape(out, c); // after a first "-", a digit would make a number
        } else if (isNameCharacter(c)) {
            UnicodeText::appendUTF8(out, c);
        } else {
            appendHexEscape(out, c);
        }
    }
}

// Writes double quotes whichever quote the string was read with. The "<" is escaped so that no end
// tag can appear inside a style element.
void appendQuoted(std::string& out, std::string_view text) {
    out.push_back('"');
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        char32_t c = UnicodeText::codePointAt(text, i, length);
        i += length;
        if (c == '"' || c == '\\' || c == '<' || c == '\n' || isNonPrintable(c))
            appendHexEscape(out, c);
        else
            UnicodeText::appendUTF8(out, c);
    }
    out.push_back('"');
}

// Written without quotes, so blanks, quotes and parentheses, which would end or spoil the address,
// are escaped: "a b" gives url(a\20 b).
void appendURL(std::string& out, std::string_view address) {
    out += "url(";
    for (std::size_t i = 0; i < address.size();) {
        std::size_t length = 1;
        char32_t c = UnicodeText::codePointAt(address, i, length);
        i += length;
        if (c <= 0x20 || c == '"' || c == '\'' || c == '(' || c == ')' || c == '\\' || c == '<' || c == 0x7F)
            appendHexEscape(out, c);
        else
            UnicodeText::appendUTF8(out, c);
    }
    out.push_back(')');
}

// Whether a unit written straight after a number would read as its exponent ("e3", "E-2").
bool isExponentStart(std::string_view unit) {
    if (unit.size() < 2 || (unit[0] != 'e' && unit[0] != 'E'))
        return false;
    if (isDigit(static_cast<unsigned char>(unit[1])))
        return true;
    return (unit[1] == '+' || unit[1] == '-') && unit.size() > 2 &&
           isDigit(static_cast<unsigned char>(unit[2]));
}

} // namespace

// CSS syntax, serialisation.
bool runTogether(const Token& first, const Token& second) {
    auto is = [](const Token& token, TokenType type) { return token.type == type; };
    auto isDelim = [](const Token& token, std::string_view c) {
        return token.type == TokenType::delim && token.value == c;
    };
    // Kinds of token that start with a name or a number, and so could lengthen a name or number in
    // front of them.
    bool identLike = is(second, TokenType::ident) || is(second, TokenType::function) ||
                     is(second, TokenType::url) || is(second, TokenType::badURL);
    bool numeric = is(second, TokenType::number) || is(second, TokenType::percentage) ||
                   is(second, TokenType::dimension);
    switch (first.type) {
    // An identifier has one case more than the next group: with "(" after it, it would turn into a
    // function.
    case TokenType::ident:
        return identLike || numeric || isDelim(second, "-") || is(second, TokenType::cdc) ||
               is(second, TokenType::openParen);
    case TokenType::atKeyword:
    case TokenType::hash:
    case TokenType::dimension:
        return identLike || numeric || isDelim(second, "-") || is(second, TokenType::cdc);
    // A number followed by a name would read as a dimension, and followed by "%" as a percentage.
    case TokenType::number:
        return identLike || numeric || isDelim(second, "%");
    case TokenType::delim:
        if (first.value == "#" || first.value == "-")
            return identLike || numeric || isDelim(second, "-");
        if (first.value == "@")
            return identLike || isDelim(second, "-");
        // "." before 5 would read as .5, but "." before a name is two tokens either way and needs
        // no separator.
        if (first.value == "." || first.value == "+")
            return numeric;
        // Together these two would open a comment and swallow what follows.
        if (first.value == "/")
            return isDelim(second, "*");
        return false;
    default:
        return false;
    }
}

std::vector<Token> tokenize(std::string_view css) {
    // No text reaches a limit this high, so run() has a result to dereference.
    return std::move(*Tokenizer(css).run(static_cast<std::size_t>(-1)));
}

std::optional<std::vector<Token>> tokenize(std::string_view css, std::size_t mostTokens) {
    return Tokenizer(css).run(mostTokens);
}

// `previous` is the token last written to `out`, or null for the first. A caller that drops tokens
// must pass the one it kept, since that is the neighbour in the text. The separator adds no token
// when read back, because skipComments() passes over it.
void serialize(const Token& token, std::string& out, const Token* previous) {
    if (previous != nullptr && runTogether(*previous, token))
        out += "/**/";
    switch (token.type) {
    case TokenType::ident:
        appendName(out, token.value, true);
        break;
    case TokenType::function:
        appendName(out, token.value, true);
        out.push_back('(');
        break;
    case TokenType::atKeyword:
        out.push_back('@');
        appendName(out, token.value, true);
        break;
    case TokenType::hash:
        out.push_back('#');
        appendName(out, token.value, false);
        break;
    case TokenType::string:
        appendQuoted(out, token.value);
        break;
    case TokenType::url:
        appendURL(out, token.value);
        break;
    case TokenType::delim:
        if (token.value == "<")
            out += "< "; // never "</" or "<!" inside a style element
        else
            out += token.value;
        break;
    case TokenType::number:
        out += token.value;
        break;
    case TokenType::percentage:
        out += token.value;
        out.push_back('%');
        break;
    case TokenType::dimension:
        out += token.value;
        // A unit such as "e3" can come only from an escaped spelling. Writing it as "\65 3" after
        // the number keeps it a unit, and the rest no longer stands at the start, so it needs no
        // identifier rules.
        if (isExponentStart(token.unit)) {
            appendHexEscape(out, static_cast<unsigned char>(token.unit[0])); // "1e3" would read as a number
            appendName(out, std::string_view(token.unit).substr(1), false);
        } else {
            appendName(out, token.unit, true);
        }
        break;
    case TokenType::whitespace:
        out.push_back(' ');
        break;
    case TokenType::colon:
        out.push_back(':');
        break;
    case TokenType::semicolon:
        out.push_back(';');
        break;
    case TokenType::comma:
        out.push_back(',');
        break;
    case TokenType::openSquare:
        out.push_back('[');
        break;
    case TokenType::closeSquare:
        out.push_back(']');
        break;
    case TokenType::openParen:
        out.push_back('(');
        break;
    case TokenType::closeParen:
        out.push_back(')');
        break;
    case TokenType::openCurly:
        out.push_back('{');
        break;
    case TokenType::closeCurly:
        out.push_back('}');
        break;
    case TokenType::badString:
    case TokenType::badURL:
    case TokenType::cdo:
    case TokenType::cdc:
        break; // never kept by a filter
    }
}

} // namespace tolmo::CSS
