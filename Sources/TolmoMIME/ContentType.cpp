/*
 * Turns a header value such as "text/plain; charset=utf-8" into a lower-cased value and a map of
 * parameters. The text is cut at semicolons outside quotes; the first piece becomes the value and
 * the others parameters, with names holding a "*" gathered by base name and joined once all pieces
 * have been seen. The plain constructor accepts whatever value stands there. mediaType goes
 * through the same read step but then demands a type and a subtype, and reads a second time, with
 * a ";" put in, when a parameter follows the type without one.
 */
#include "TolmoMIME/ContentType.h"

#include "TolmoMIME/Bytes.h"
#include "TolmoMIME/Charset.h"
#include "TolmoMIME/HeaderComments.h"
#include "TolmoMIME/UnicodeText.h"
#include "TolmoShared/PercentEncoding.h"
#include "TolmoShared/TextPieces.h"

#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>

namespace tolmo {

namespace {

// The result has at least one piece, since the tail is pushed even when empty, and callers take
// front() unchecked. A quote left open keeps the rest of the text in one piece. The pieces are
// views into `text` and must not outlive it.
std::vector<std::string_view> piecesOutsideQuotes(std::string_view text) {
    std::vector<std::string_view> pieces;
    bool inQuotes = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') {
            inQuotes = !inQuotes;
        } else if (text[i] == ';' && !inQuotes) {
            pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

// Quotes come off just when both ends have one; a single quote character alone is returned as it
// is. Inside, a backslash goes away before a quote only, so "C:\tmp" keeps its backslash.
std::string unquoted(std::string_view value) {
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
        return std::string(value);
    std::string out;
    std::string_view inner = value.substr(1, value.size() - 2);
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] == '\\' && i + 1 < inner.size() && inner[i + 1] == '"') {
            out.push_back('"');
            ++i;
        } else {
            out.push_back(inner[i]);
        }
    }
    return out;
}

// The digits after the first "*" of an extended parameter name, as its segment index (0 when none or too
// big).
int segmentIndex(std::string_view afterStar) {
    // Characters other than digits are skipped, so the closing star of "name*1*" does no harm:
    // "1*" gives 1.
    std::string digits;
    for (char c : afterStar) {
        if (c >= '0' && c <= '9')
            digits.push_back(c);
    }
    int index = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (error != std::errc() || end != digits.data() + digits.size())
        return 0;
    return index;
}

// The octets of "%XX" escapes; the text's own bytes when any "%" is not followed by two hex digits.
Bytes percentDecoded(std::string_view text) {
    return toBytes(PercentEncoding::decode(text).value_or(std::string(text)));
}

// One piece of an extended parameter: its index, where it stood among the pieces, and its value.
struct Segment {
    int index;
    std::size_t position;
    std::string value;

    // By index; pieces of one index keep the order they stood in.
    friend bool operator<(const Segment& a, const Segment& b) {
        return a.index != b.index ? a.index < b.index : a.position < b.position;
    }
};

// Needs at least one segment, already sorted, because the charset'language' prefix is looked for
// in the first one alone. "utf-8'en'%C3%A9" splits into the charset "utf-8" and the text "%C3%A9";
// the language is dropped.
std::string joinExtended(const std::vector<Segment>& segments) {
    std::optional<std::string> charset;
    std::string valueText;
    const std::string& first = segments.front().value;
    std::size_t apostrophe = first.find('\'');
    std::size_t second =
        apostrophe == std::string::npos ? std::string::npos : first.find('\'', apostrophe + 1);
    if (second != std::string::npos) {
        charset = first.substr(0, apostrophe);
        valueText = first.substr(second + 1);
    } else {
        valueText = first;
    }
    // Joined before decoding, so that a character whose octets are split over two segments ("%C3"
    // and "%A9") is decoded whole.
    for (std::size_t i = 1; i < segments.size(); ++i)
        valueText += segments[i].value;
    Bytes octets = percentDecoded(valueText);
    std::optional<std::string_view> name;
    if (charset)
        name = *charset;
    return Charset::decode(octets, name).value_or(valueText);
}

// The first piece without its comments and with no blanks around "/", lower-cased.
std::string valueOf(std::string_view piece) {
    std::string uncommented = HeaderComments::withoutComments(piece);
    // A view into `uncommented`, which has to stay alive until `out` is built.
    std::string_view trimmed = UnicodeText::trimBlanks(uncommented);
    std::string out;
    std::size_t slash = trimmed.find('/');
    if (slash == std::string_view::npos) {
        out = trimmed;
    } else {
        out.append(UnicodeText::trimBlanks(trimmed.substr(0, slash)));
        out.push_back('/');
        out.append(UnicodeText::trimBlanks(trimmed.substr(slash + 1)));
    }
    return UnicodeText::lowercased(out);
}

// An RFC 2045 token: ASCII without space, controls and the special characters.
bool isToken(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text) {
        if (c <= ' ' || c >= 0x7F || std::string_view("()<>@,;:\\\"/[]?=").find(c) != std::string_view::npos)
            return false;
    }
    return true;
}

// The type "/" subtype at the start of `text`, lower-cased, blanks around "/" allowed; `text` keeps what
// follows it. Empty when it begins with no such pair.
std::string leadingMediaType(std::string_view& text) {
    auto tokenEnd = [&](std::size_t from) {
        std::size_t i = from;
        while (i < text.size() && isToken(text.substr(i, 1)))
            ++i;
        return i;
    };
    auto blanksEnd = [&](std::size_t from) {
        while (from < text.size() && (text[from] == ' ' || text[from] == '\t'))
            ++from;
        return from;
    };
    // For "application/pdf name=a.pdf" the type ends at 11, where the slash is, the subtype runs
    // from 12 to 15, and `text` is left as "name=a.pdf".
    std::size_t typeEnd = tokenEnd(0);
    std::size_t slash = blanksEnd(typeEnd);
    if (typeEnd == 0 || slash >= text.size() || text[slash] != '/')
        return {};
    std::size_t subtypeBegin = blanksEnd(slash + 1);
    std::size_t subtypeEnd = tokenEnd(subtypeBegin);
    if (subtypeEnd == subtypeBegin)
        return {};
    std::string out = UnicodeText::lowercased(text.substr(0, typeEnd));
    out.push_back('/');
    out += UnicodeText::lowercased(text.substr(subtypeBegin, subtypeEnd - subtypeBegin));
    // Moved forward last, because `out` and both lambdas read `text`; the early returns leave it
    // untouched.
    text = UnicodeText::trimBlanks(text.substr(subtypeEnd));
    return out;
}

} // namespace

// read overwrites the default value, so it is put back here. For "; charset=utf-8" the value is
// thus "text/plain" with the charset kept.
ContentType::ContentType(std::optional<std::string_view> field) {
    read(field.value_or(std::string_view()));
    if (value.empty())
        value = "text/plain";
}

ContentType ContentType::mediaType(std::optional<std::string_view> field, std::string_view fallback) {
    std::string_view text = field.value_or(std::string_view());
    ContentType parsed;
    parsed.read(text);
    // Views parsed.value, so it is not used again once `parsed` is assigned below.
    std::string_view rest = parsed.value;
    std::string type = leadingMediaType(rest);
    // A writer that forgot the ";" ("application/pdf name=a.pdf") has put a parameter after the type, which
    // is read as one, in the case it was written in.
    if (!type.empty() && rest.find('=') != std::string_view::npos) {
        // Taken from the raw field, since parsed.value is already lower-cased and "name=A.pdf"
        // would lose its case.
        std::string_view first = piecesOutsideQuotes(text).front();
        std::string uncommented = HeaderComments::withoutComments(first);
        std::string_view written = UnicodeText::trimBlanks(uncommented);
        // Called for its effect on `written`, which then starts at the parameter; the type is
        // known already.
        leadingMediaType(written);
        parsed = ContentType();
        // The rest of `text` is empty or begins with the ";" that ended the first piece.
        // "application/pdf name=A.pdf; x=1" is read again as "application/pdf;name=A.pdf; x=1".
        parsed.read(type + ";" + std::string(written) + std::string(text.substr(first.size())));
    }
    parsed.value = type.empty() ? std::string(fallback) : type;
    return parsed;
}

// Plain parameters are stored as they are met, so the last of several with one name wins.
void ContentType::read(std::string_view field) {
    std::vector<std::string_view> pieces = piecesOutsideQuotes(field);
    value = valueOf(pieces.front());

    std::vector<std::pair<std::string, std::vector<Segment>>> extended;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        std::string_view piece = pieces[i];
        // Cut at the first "=", so a value may hold more of them; a piece without one, such as the
        // empty one after a closing ";", is skipped.
        std::size_t equals = piece.find('=');
        if (equals == std::string_view::npos)
            continue;
        std::string name = UnicodeText::lowercased(UnicodeText::trimBlanks(piece.substr(0, equals)));
        std::string parameterValue = unquoted(UnicodeText::trimBlanks(piece.substr(equals + 1)));
        std::size_t star = name.find('*');
        if (star == std::string::npos) {
            parameters[name] = std::move(parameterValue);
            continue;
        }
        std::string base = name.substr(0, star);
        auto entry =
            std::find_if(extended.begin(), extended.end(), [&](const auto& e) { return e.first == base; });
        if (entry == extended.end())
            entry = extended.insert(extended.end(), {base, {}});
        entry->second.push_back(
            {segmentIndex(std::string_view(name).substr(star + 1)), i, std::move(parameterValue)});
    }
    for (auto& [base, segments] : extended) {
        // Segments may stand in any order in the field, and std::sort does not keep equal elements
        // in order, which is why each carries its position.
        std::sort(segments.begin(), segments.end());
        // Stored after the loop, so "filename*" replaces a plain "filename" wherever the two
        // stood.
        parameters[base] = joinExtended(segments);
    }
}

namespace {

std::string pieceOfValue(const std::string& value, std::size_t wanted) {
    std::vector<std::string_view> pieces = nonEmptyPieces(value, '/');
    return wanted < pieces.size() ? std::string(pieces[wanted]) : std::string();
}

} // namespace

std::string ContentType::type() const {
    return pieceOfValue(value, 0);
}
std::string ContentType::subtype() const {
    return pieceOfValue(value, 1);
}

// The name is looked up as given while read stores names in lower case, so pass it in lower case.
// The pointer leads into the map and is null when there is no such parameter.
const std::string* ContentType::parameter(std::string_view name) const {
    auto found = parameters.find(std::string(name));
    return found == parameters.end() ? nullptr : &found->second;
}

} // namespace tolmo
