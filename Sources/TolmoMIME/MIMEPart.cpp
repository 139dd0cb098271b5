#include "TolmoMIME/MIMEPart.h"

#include "TolmoMIME/Charset.h"
#include "TolmoMIME/HeaderComments.h"
#include "TolmoMIME/HeaderWords.h"
#include "TolmoMIME/QuotedPrintable.h"
#include "TolmoMIME/UnicodeText.h"
#include "TolmoShared/Base64.h"

#include <algorithm>
#include <cstring>
#include <deque>

namespace tolmo {

namespace {

struct HeaderEnd {
    std::size_t headerLength; // bytes of header text
    std::size_t bodyStart;
    bool found;
};

std::size_t findByte(ByteView bytes, std::size_t from, std::uint8_t byte) {
    if (from >= bytes.size())
        return bytes.size();
    const void* at = std::memchr(bytes.data() + from, byte, bytes.size() - from);
    return at ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(at) - bytes.data()) : bytes.size();
}

// A line ends at LF, at CR LF or at a lone CR, everywhere in the reader: `content` ends before its line end,
// `next` after it.
struct Line {
    std::size_t content;
    std::size_t next;
};

Line lineFrom(ByteView bytes, std::size_t begin) {
    const std::size_t n = bytes.size();
    std::size_t lf = findByte(bytes, begin, '\n');
    const void* cr = begin < lf ? std::memchr(bytes.data() + begin, '\r', lf - begin) : nullptr;
    if (cr != nullptr) {
        auto at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(cr) - bytes.data());
        return {at, at + 1 < n && bytes[at + 1] == '\n' ? at + 2 : at + 1};
    }
    return {lf, std::min(lf + 1, n)};
}

// A header line starts with blank (a continuation) or is a field: a name of printable ASCII, optionally
// blanks (the obsolete syntax), then ":".
bool isHeaderLine(ByteView line) {
    if (line.empty() || line[0] == ' ' || line[0] == '\t')
        return true;
    std::size_t i = 0;
    while (i < line.size() && line[i] > ' ' && line[i] < 0x7F && line[i] != ':')
        ++i;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    return i < line.size() && line[i] == ':';
}

// Where the header begins: after one mbox envelope line ("From " at the very start), which messages saved
// from a mailbox file keep.
std::size_t headerStart(ByteView bytes) {
    constexpr std::string_view envelope = "From ";
    if (textOf(bytes).substr(0, envelope.size()) != envelope)
        return 0;
    return lineFrom(bytes, 0).next;
}

// The header ends at the first empty line, or before the first line that is neither a field nor a
// continuation: a writer that left out the empty line has begun the body there.
HeaderEnd findHeaderEnd(ByteView bytes, std::size_t begin) {
    const std::size_t n = bytes.size();
    std::size_t lineBegin = begin;
    while (lineBegin < n) {
        Line line = lineFrom(bytes, lineBegin);
        if (line.content == lineBegin)
            return {lineBegin, line.next, true};
        if (!isHeaderLine(bytes.subspan(lineBegin, line.content - lineBegin)))
            return {lineBegin, lineBegin, true};
        if (line.next >= n)
            return {n, n, false};
        lineBegin = line.next;
    }
    return {n, n, false};
}

// The header bytes cut to the bound, at the last line end before it.
ByteView boundedHeader(ByteView header, bool& cut) {
    cut = header.size() > MIMEPart::maxHeaderBytes;
    if (!cut)
        return header;
    ByteView head = header.first(MIMEPart::maxHeaderBytes);
    std::string_view text = textOf(head);
    std::size_t lastBreak = text.find_last_of("\r\n");
    return head.first(lastBreak == std::string_view::npos ? head.size() : lastBreak);
}

struct Piece {
    std::size_t begin;
    std::size_t end;
};

struct Split {
    std::vector<Piece> pieces;
    bool sawDelimiter = false;
    bool closed = false;
    bool truncated = false; // stopped after `limit` pieces
};

bool isBlankByte(std::uint8_t c) {
    return c == ' ' || c == '\t';
}

// Cuts a multipart body at its delimiter lines. A delimiter line is "--boundary" with only blanks after it;
// "--boundary--" with anything after it closes. Text before the first delimiter and after the close is
// not part of any piece; each piece is the bytes between the line end of one delimiter line and the line
// end before the next. Only the delimiter is searched for, so a body is read at the speed of that search,
// and each place it is found is judged by the line it begins.
Split splitOnBoundary(ByteView body, std::string_view boundary, std::size_t limit) {
    Split split;
    const std::string delimiter = "--" + std::string(boundary);
    const std::string_view text = textOf(body);
    bool open = false;
    bool openHasLine = false; // a line end follows the delimiter line, so the part holds a line
    std::size_t partBegin = 0;
    // The part ends at the line end before the delimiter line that begins at `at`.
    auto finishBefore = [&](std::size_t at) {
        std::size_t end = at;
        if (end > partBegin && (text[end - 1] == '\n' || text[end - 1] == '\r')) {
            --end;
            if (text[end] == '\n' && end > partBegin && text[end - 1] == '\r')
                --end;
        }
        split.pieces.push_back({partBegin, end});
    };
    std::size_t from = 0;
    for (std::size_t at = text.find(delimiter); at != std::string_view::npos;
         at = text.find(delimiter, from)) {
        from = at + 1;
        if (at > 0 && text[at - 1] != '\n' && text[at - 1] != '\r')
            continue; // not at the start of a line
        Line line = lineFrom(body, at);
        std::string_view rest = text.substr(at + delimiter.size(), line.content - at - delimiter.size());
        if (rest.size() >= 2 && rest[0] == '-' && rest[1] == '-') {
            split.sawDelimiter = true;
            split.closed = true;
            if (open && at > partBegin) // a part that holds no line yields nothing here
                finishBefore(at);
            return split;
        }
        if (!std::all_of(rest.begin(), rest.end(),
                         [](char c) { return isBlankByte(static_cast<std::uint8_t>(c)); }))
            continue;
        split.sawDelimiter = true;
        if (open)
            finishBefore(at);
        if (split.pieces.size() >= limit) {
            split.truncated = true;
            return split;
        }
        open = true;
        openHasLine = line.next > line.content;
        partBegin = line.next;
        from = line.next;
    }
    if (open && openHasLine) {
        std::size_t end = text.size();
        if (end > partBegin && text[end - 1] == '\r')
            --end; // a lone CR before the end of the body
        split.pieces.push_back({partBegin, end});
    }
    return split;
}

struct Work {
    MIMEPart* part;
    ByteView bytes;
    std::size_t depth;
    std::string_view defaultType; // message/rfc822 in a digest (RFC 2046 §5.1.5)
};

constexpr std::string_view plainText = "text/plain";

} // namespace

MIMEPart::MIMEPart(ByteView raw) {
    const std::uint8_t* origin = raw.data();
    auto offsetOf = [&](ByteView bytes, std::size_t at) {
        return static_cast<std::size_t>(bytes.data() - origin) + at;
    };
    std::size_t partCount = 1;
    std::deque<Work> pending{{this, raw, 0, plainText}};
    while (!pending.empty()) {
        Work work = pending.front();
        pending.pop_front();
        MIMEPart& part = *work.part;
        ByteView bytes = work.bytes;

        std::size_t start = work.depth == 0 ? headerStart(bytes) : 0;
        HeaderEnd end = findHeaderEnd(bytes, start);
        if (!end.found)
            warnings.push_back({MIMEWarning::Kind::headerWithoutEnd, offsetOf(bytes, start)});
        bool cut = false;
        ByteView header = boundedHeader(bytes.subspan(start, end.headerLength - start), cut);
        if (cut)
            warnings.push_back({MIMEWarning::Kind::headerTooLong, offsetOf(bytes, start + header.size())});
        part.headers = MIMEHeaders(textOf(header));
        const std::string* contentTypeField = part.headers.find("Content-Type");
        part.contentType = ContentType::mediaType(
            contentTypeField ? std::optional<std::string_view>(*contentTypeField) : std::nullopt,
            work.defaultType);
        ByteView body = bytes.subspan(end.bodyStart);

        if (part.contentType.type() == "multipart") {
            const std::string* boundary = part.contentType.parameter("boundary");
            if (!boundary || boundary->empty()) {
                warnings.push_back({MIMEWarning::Kind::multipartWithoutBoundary, offsetOf(bytes, 0)});
                // Nothing can cut it into parts: its text is what it says.
                part.contentType.value = plainText;
            } else if (work.depth >= maxDepth) {
                warnings.push_back({MIMEWarning::Kind::nestingTooDeep, offsetOf(bytes, 0)});
            } else {
                Split split = splitOnBoundary(body, *boundary, maxParts - partCount);
                if (!split.sawDelimiter) {
                    warnings.push_back({MIMEWarning::Kind::multipartWithoutDelimiter, offsetOf(body, 0)});
                    part.contentType.value = plainText;
                } else if (split.truncated && split.pieces.empty()) {
                    // The tree is full: this multipart stays a leaf with its body.
                    warnings.push_back({MIMEWarning::Kind::tooManyParts, offsetOf(body, 0)});
                } else {
                    if (split.truncated)
                        warnings.push_back({MIMEWarning::Kind::tooManyParts, offsetOf(body, 0)});
                    else if (!split.closed)
                        warnings.push_back(
                            {MIMEWarning::Kind::missingCloseDelimiter, offsetOf(body, body.size())});
                    std::string_view childType = part.contentType.subtype() == "digest"
                                                     ? std::string_view("message/rfc822")
                                                     : plainText;
                    partCount += split.pieces.size();
                    part.children.resize(split.pieces.size());
                    for (std::size_t i = 0; i < split.pieces.size(); ++i) {
                        const Piece& piece = split.pieces[i];
                        pending.push_back({&part.children[i],
                                           body.subspan(piece.begin, piece.end - piece.begin), work.depth + 1,
                                           childType});
                    }
                    continue;
                }
            }
        }

        const std::string* encodingField = part.headers.find("Content-Transfer-Encoding");
        std::string encoding = encodingField ? UnicodeText::lowercased(UnicodeText::trimBlanks(
                                                   HeaderComments::withoutComments(*encodingField)))
                                             : "";
        if (encoding == "base64") {
            if (auto decoded = Base64::decodeSkippingOthers(body)) {
                part.body = std::move(*decoded);
            } else {
                part.body.assign(body.begin(), body.end());
                part.isUndecodable = true;
                warnings.push_back({MIMEWarning::Kind::undecodableBase64, offsetOf(body, 0)});
            }
        } else if (encoding == "quoted-printable") {
            part.body = QuotedPrintable::decode(body);
        } else {
            part.body.assign(body.begin(), body.end());
        }
    }
}

Bytes MIMEPart::headerBlock(ByteView message) {
    HeaderEnd end = findHeaderEnd(message, headerStart(message));
    return Bytes(message.begin(), message.begin() + static_cast<std::ptrdiff_t>(end.bodyStart));
}

std::vector<const MIMEPart*> MIMEPart::allParts() const {
    std::vector<const MIMEPart*> out;
    std::vector<const MIMEPart*> pending{this};
    while (!pending.empty()) {
        const MIMEPart* part = pending.back();
        pending.pop_back();
        out.push_back(part);
        for (auto child = part->children.rbegin(); child != part->children.rend(); ++child)
            pending.push_back(&*child);
    }
    return out;
}

std::optional<std::string> MIMEPart::contentID() const {
    const std::string* value = headers.find("Content-ID");
    if (!value)
        return std::nullopt;
    std::string_view id = *value;
    auto trimmed = [](char c) { return c == '<' || c == '>' || c == ' '; };
    while (!id.empty() && trimmed(id.front()))
        id.remove_prefix(1);
    while (!id.empty() && trimmed(id.back()))
        id.remove_suffix(1);
    return std::string(id);
}

std::optional<std::string> MIMEPart::text() const {
    if (!children.empty())
        return std::nullopt;
    const std::string* charset = contentType.parameter("charset");
    std::optional<std::string> decoded =
        Charset::decode(body, charset ? std::optional<std::string_view>(*charset) : std::nullopt);
    if (!decoded)
        return std::nullopt;
    // Each CR of a CR LF pair goes; the runs between them move down in one copy each.
    std::string& text = *decoded;
    std::size_t pair = text.find("\r\n");
    std::size_t write = pair;
    while (pair != std::string::npos) {
        std::size_t next = text.find("\r\n", pair + 1);
        std::size_t end = next == std::string::npos ? text.size() : next;
        // Moving down, so the overlap is safe to copy forwards.
        std::copy(text.begin() + static_cast<std::ptrdiff_t>(pair + 1),
                  text.begin() + static_cast<std::ptrdiff_t>(end),
                  text.begin() + static_cast<std::ptrdiff_t>(write));
        write += end - pair - 1;
        pair = next;
    }
    if (write != std::string::npos)
        text.resize(write);
    return decoded;
}

std::optional<std::string> MIMEPart::filename() const {
    std::optional<std::string> fromDisposition;
    if (const std::string* disposition = headers.find("Content-Disposition")) {
        ContentType parsed{std::string_view(*disposition)};
        if (const std::string* name = parsed.parameter("filename"))
            fromDisposition = *name;
    }
    // An empty filename (often "filename*=" of a writer that failed to encode) leaves the name to the type.
    if (fromDisposition && !fromDisposition->empty())
        return HeaderWords::decode(*fromDisposition);
    if (const std::string* name = contentType.parameter("name"))
        return HeaderWords::decode(*name);
    return fromDisposition;
}

PartShape::Leaf MIMEPart::leafShape() const {
    std::optional<std::string> disposition;
    if (const std::string* field = headers.find("Content-Disposition")) {
        disposition = ContentType(std::string_view(*field)).value;
    }
    std::optional<std::string> name = filename();
    std::optional<std::string> id = contentID();
    return PartShape::Leaf(contentType.type(), contentType.subtype(), disposition, name && !name->empty(),
                           id && !id->empty());
}

PartShape MIMEPart::shape() const {
    // Depth is bounded by maxDepth, so the outline may be built recursively.
    if (contentType.type() != "multipart")
        return PartShape::leaf(leafShape());
    std::vector<PartShape> parts;
    parts.reserve(children.size());
    for (const MIMEPart& child : children)
        parts.push_back(child.shape());
    return PartShape::multipart(contentType.subtype(), std::move(parts));
}

} // namespace tolmo
