#include "TolmoMIME/MIMEPart.h"

#include "TolmoShared/Base64.h"
#include "TolmoMIME/Charset.h"
#include "TolmoMIME/HeaderWords.h"
#include "TolmoMIME/QuotedPrintable.h"
#include "TolmoMIME/UnicodeText.h"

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

HeaderEnd findHeaderEnd(ByteView bytes) {
    const std::size_t n = bytes.size();
    if (n >= 1 && bytes[0] == '\n')
        return {0, 1, true};
    if (n >= 2 && bytes[0] == '\r' && bytes[1] == '\n')
        return {0, 2, true};
    for (std::size_t lf = findByte(bytes, 0, '\n'); lf < n; lf = findByte(bytes, lf + 1, '\n')) {
        if (lf + 1 < n && bytes[lf + 1] == '\n')
            return {lf, lf + 2, true};
        if (lf + 2 < n && bytes[lf + 1] == '\r' && bytes[lf + 2] == '\n')
            return {lf, lf + 3, true};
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
    bool closed = false;
    bool truncated = false; // stopped after `limit` pieces
};

bool isBlankByte(std::uint8_t c) {
    return c == ' ' || c == '\t';
}

// Cuts a multipart body at its delimiter lines. A delimiter line is "--boundary" with only blanks after it;
// "--boundary--" with anything after it closes. Text before the first delimiter and after the close is
// not part of any piece; each piece is the bytes between the line end of one delimiter line and the line
// end before the next, so it never ends in that CR.
Split splitOnBoundary(ByteView body, std::string_view boundary, std::size_t limit) {
    Split split;
    std::string delimiter = "--" + std::string(boundary);
    bool open = false;
    std::size_t partBegin = 0;
    std::size_t partEnd = 0;
    bool hasLine = false;
    auto finish = [&]() {
        std::size_t end = partEnd;
        if (end > partBegin && body[end - 1] == '\r')
            --end;
        split.pieces.push_back({partBegin, end});
    };
    std::size_t lineBegin = 0;
    while (lineBegin <= body.size()) {
        std::size_t lineEnd = findByte(body, lineBegin, '\n');
        std::size_t testEnd = lineEnd;
        if (testEnd > lineBegin && body[testEnd - 1] == '\r')
            --testEnd;
        std::string_view test = textOf(body.subspan(lineBegin, testEnd - lineBegin));
        bool isDelimiter = false;
        if (test.size() >= delimiter.size() && test[0] == '-' &&
            test.compare(0, delimiter.size(), delimiter) == 0) {
            std::string_view rest = test.substr(delimiter.size());
            if (rest.size() >= 2 && rest[0] == '-' && rest[1] == '-') {
                split.closed = true;
                break;
            }
            isDelimiter = true;
            for (char c : rest) {
                if (!isBlankByte(static_cast<std::uint8_t>(c))) {
                    isDelimiter = false;
                    break;
                }
            }
        }
        if (isDelimiter) {
            if (open)
                finish();
            if (split.pieces.size() >= limit) {
                split.truncated = true;
                open = false;
                break;
            }
            open = true;
            hasLine = false;
            partBegin = std::min(lineEnd + 1, body.size());
            partEnd = partBegin;
        } else if (open) {
            if (!hasLine)
                partBegin = lineBegin;
            hasLine = true;
            partEnd = lineEnd;
        }
        if (lineEnd >= body.size())
            break;
        lineBegin = lineEnd + 1;
    }
    if (open && hasLine)
        finish();
    return split;
}

struct Work {
    MIMEPart* part;
    ByteView bytes;
    std::size_t depth;
};

} // namespace

MIMEPart::MIMEPart(ByteView raw) {
    const std::uint8_t* origin = raw.data();
    auto offsetOf = [&](ByteView bytes, std::size_t at) {
        return static_cast<std::size_t>(bytes.data() - origin) + at;
    };
    std::size_t partCount = 1;
    std::deque<Work> pending{{this, raw, 0}};
    while (!pending.empty()) {
        Work work = pending.front();
        pending.pop_front();
        MIMEPart& part = *work.part;
        ByteView bytes = work.bytes;

        HeaderEnd end = findHeaderEnd(bytes);
        if (!end.found)
            warnings.push_back({MIMEWarning::Kind::headerWithoutEnd, offsetOf(bytes, 0)});
        bool cut = false;
        ByteView header = boundedHeader(bytes.first(end.headerLength), cut);
        if (cut)
            warnings.push_back({MIMEWarning::Kind::headerTooLong, offsetOf(bytes, header.size())});
        part.headers = MIMEHeaders(textOf(header));
        const std::string* contentTypeField = part.headers.find("Content-Type");
        part.contentType =
            ContentType(contentTypeField ? std::optional<std::string_view>(*contentTypeField) : std::nullopt);
        ByteView body = bytes.subspan(end.bodyStart);

        if (part.contentType.type() == "multipart") {
            const std::string* boundary = part.contentType.parameter("boundary");
            if (!boundary || boundary->empty()) {
                warnings.push_back({MIMEWarning::Kind::multipartWithoutBoundary, offsetOf(bytes, 0)});
            } else if (work.depth >= maxDepth) {
                warnings.push_back({MIMEWarning::Kind::nestingTooDeep, offsetOf(bytes, 0)});
            } else {
                Split split = splitOnBoundary(body, *boundary, maxParts - partCount);
                if (split.truncated) {
                    warnings.push_back({MIMEWarning::Kind::tooManyParts, offsetOf(body, 0)});
                } else {
                    if (!split.closed)
                        warnings.push_back(
                            {MIMEWarning::Kind::missingCloseDelimiter, offsetOf(body, body.size())});
                    partCount += split.pieces.size();
                    part.children.resize(split.pieces.size());
                    for (std::size_t i = 0; i < split.pieces.size(); ++i) {
                        const Piece& piece = split.pieces[i];
                        pending.push_back({&part.children[i],
                                           body.subspan(piece.begin, piece.end - piece.begin),
                                           work.depth + 1});
                    }
                    continue;
                }
            }
        }

        const std::string* encodingField = part.headers.find("Content-Transfer-Encoding");
        std::string encoding =
            encodingField ? UnicodeText::lowercased(UnicodeText::trimBlanks(*encodingField)) : "";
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
    HeaderEnd end = findHeaderEnd(message);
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
    std::string& text = *decoded;
    std::size_t write = 0;
    for (std::size_t read = 0; read < text.size(); ++read) {
        if (text[read] == '\r' && read + 1 < text.size() && text[read + 1] == '\n')
            continue;
        text[write++] = text[read];
    }
    text.resize(write);
    return decoded;
}

std::optional<std::string> MIMEPart::filename() const {
    if (const std::string* disposition = headers.find("Content-Disposition")) {
        ContentType parsed{std::string_view(*disposition)};
        if (const std::string* name = parsed.parameter("filename"))
            return HeaderWords::decode(*name);
    }
    if (const std::string* name = contentType.parameter("name"))
        return HeaderWords::decode(*name);
    return std::nullopt;
}

PartShape::Leaf MIMEPart::leafShape() const {
    std::optional<std::string> disposition;
    if (const std::string* field = headers.find("Content-Disposition")) {
        disposition = ContentType(std::string_view(*field)).value;
    }
    std::optional<std::string> name = filename();
    return PartShape::Leaf(contentType.type(), contentType.subtype(), disposition, name && !name->empty());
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
