#include "TolmoMIME/Building/MessageBuilder.h"

#include "TolmoMIME/Building/HeaderFolding.h"
#include "TolmoMIME/Building/HeaderSyntax.h"
#include "TolmoMIME/Building/OutgoingMessageError.h"
#include "TolmoMIME/HTMLText.h"
#include "TolmoMIME/ICUString.h"
#include "TolmoShared/Base64.h"
#include "TolmoShared/Hex.h"
#include "TolmoShared/PercentEncoding.h"

#include <algorithm>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/utext.h>

namespace tolmo {
namespace {

constexpr std::size_t encodedChunkBytes = 45; // 60 base64 characters, a word of 72
constexpr std::size_t longestLine = 998;
// A plain text with a longer stretch that folding cannot break (a word, a run of blanks, a word with the
// blanks after it) would leave a line over 998 characters, so it is written as encoded words, which fold.
constexpr std::size_t longestPlainRun = 980;
// The longest header name an identifier follows ("In-Reply-To: "), so any one fits a line after it.
constexpr std::size_t longestMessageID = longestLine - std::string_view("In-Reply-To: ").size();
// "From: " before an address alone, or " <" and ">," around it on a folded line of a list.
constexpr std::size_t longestAddress = longestLine - std::string_view("From: ").size();

bool isPlain(std::string_view text) {
    // Typed text that looks like an encoded word would be shown decoded, so it is encoded itself.
    if (text.find("=?") != std::string_view::npos)
        return false;
    // Line breaks and other control characters would change the header, so they are carried encoded.
    if (std::any_of(text.begin(), text.end(),
                    [](unsigned char c) { return c != '\t' && (c < ' ' || c >= 0x7F); }))
        return false;
    return HeaderFolding::longestUnfoldable(text) <= longestPlainRun;
}

// The text cut into user-perceived characters, as byte ranges.
std::vector<std::string_view> characters(std::string_view text) {
    std::vector<std::string_view> pieces;
    UErrorCode status = U_ZERO_ERROR;
    thread_local std::unique_ptr<icu::BreakIterator> breaker(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status) || !breaker) {
        // Without ICU's character data the text is cut between code points only.
        if (utext)
            utext_close(utext);
        return {text};
    }
    breaker->setText(utext, status);
    for (int32_t start = breaker->first(), end = breaker->next(); end != icu::BreakIterator::DONE;
         start = end, end = breaker->next())
        pieces.push_back(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
    utext_close(utext);
    return pieces;
}

// A character too long for one encoded word is split between its code points (never inside one).
void appendCodePointPieces(std::vector<std::string_view>& pieces, std::string_view character) {
    while (character.size() > encodedChunkBytes) {
        std::size_t cut = encodedChunkBytes;
        while (cut > 0 && (static_cast<unsigned char>(character[cut]) & 0xC0) == 0x80)
            --cut;
        if (cut == 0)
            cut = encodedChunkBytes;
        pieces.push_back(character.substr(0, cut));
        character.remove_prefix(cut);
    }
    pieces.push_back(character);
}

// The text as encoded words of at most 45 bytes each, one a line, never splitting a character.
std::string asEncodedWords(std::string_view text) {
    std::vector<std::string_view> pieces;
    for (auto character : characters(text))
        appendCodePointPieces(pieces, character);

    std::string words;
    auto closeChunk = [&words](std::string_view chunk) {
        if (!words.empty())
            words += "\r\n ";
        words += "=?UTF-8?B?" + Base64::encode(bytesOf(chunk)) + "?=";
    };
    std::size_t chunkStart = 0, chunkLength = 0;
    for (auto piece : pieces) {
        auto offset = static_cast<std::size_t>(piece.data() - text.data());
        if (chunkLength > 0 && chunkLength + piece.size() > encodedChunkBytes) {
            closeChunk(text.substr(chunkStart, chunkLength));
            chunkStart = offset;
            chunkLength = 0;
        }
        if (chunkLength == 0)
            chunkStart = offset;
        chunkLength += piece.size();
    }
    if (chunkLength > 0)
        closeChunk(text.substr(chunkStart, chunkLength));
    return words;
}

// Shown in an error: control characters as "?", so the sentence itself stays one line.
std::string shown(std::string_view value) {
    std::string text(value.substr(0, 200));
    std::replace_if(
        text.begin(), text.end(), [](unsigned char c) { return c < ' ' || c == 0x7F; }, '?');
    return text;
}

// An identifier or an address is never folded inside, so one too long for a line is refused.
void checkMessageID(std::string_view role, std::string_view value) {
    if (!HeaderSyntax::isMessageID(value))
        throw OutgoingMessageError("The " + std::string(role) + " \"" + shown(value) +
                                   "\" is not a valid message identifier.");
    if (value.size() > longestMessageID)
        throw OutgoingMessageError("The " + std::string(role) + " \"" + shown(value) +
                                   "...\" is too long for a header line.");
}

void checkAddress(const MailAddress& address) {
    if (!HeaderSyntax::isAddrSpec(address.address))
        throw OutgoingMessageError("The address \"" + shown(address.address) +
                                   "\" is not a valid email address.");
    if (address.address.size() > longestAddress)
        throw OutgoingMessageError("The address \"" + shown(address.address) +
                                   "...\" is too long for a header line.");
}

const std::string attachmentTypeName = "Content-Type: ";

void check(const OutgoingMessage& message, std::string_view boundary) {
    checkAddress(message.from);
    for (const auto* list : {&message.to, &message.cc, &message.bcc})
        for (const auto& address : *list)
            checkAddress(address);
    checkMessageID("Message-ID", message.messageID);
    if (message.inReplyTo)
        checkMessageID("In-Reply-To identifier", *message.inReplyTo);
    for (const auto& reference : message.references)
        checkMessageID("References identifier", reference);
    for (const auto& attachment : message.attachments) {
        if (!HeaderSyntax::isMIMEType(attachment.mimeType))
            throw OutgoingMessageError("The attachment \"" + shown(attachment.filename) +
                                       "\" has the invalid type \"" + shown(attachment.mimeType) + "\".");
        if (attachmentTypeName.size() + HeaderFolding::longestUnfoldable(attachment.mimeType) > longestLine)
            throw OutgoingMessageError("The attachment \"" + shown(attachment.filename) + "\" has a type \"" +
                                       shown(attachment.mimeType) + "...\" too long for a header line.");
    }
    if (!HeaderSyntax::isBoundary("mix-" + std::string(boundary)))
        throw OutgoingMessageError("The MIME boundary \"" + shown(boundary) + "\" is not valid.");
}

std::string addressList(const std::vector<MailAddress>& addresses) {
    std::string list;
    for (const auto& address : addresses) {
        if (!list.empty())
            list += ", ";
        list += MessageBuilder::addressHeader(address);
    }
    return list;
}

// The file name as an RFC 2231 parameter; a long one in numbered continuations, a line each, none cutting a
// percent escape.
std::string disposition(std::string_view filename) {
    const std::string encoded = PercentEncoding::alphanumeric(filename);
    std::string single = "Content-Disposition: attachment; filename*=utf-8''" + encoded;
    if (single.size() <= 78)
        return single;
    constexpr std::size_t pieceLength = 60;
    std::string header = "Content-Disposition: attachment";
    for (std::size_t at = 0, index = 0; at < encoded.size(); ++index) {
        std::size_t length = std::min(pieceLength, encoded.size() - at);
        // An escape is three characters: one begun in the last two of the piece goes whole to the next.
        for (std::size_t back = 1; back <= 2 && at + length < encoded.size(); ++back)
            if (encoded[at + length - back] == '%') {
                length -= back;
                break;
            }
        header += ";\r\n filename*" + std::to_string(index) + "*=" + (index == 0 ? "utf-8''" : "") +
                  encoded.substr(at, length);
        at += length;
    }
    return header;
}

std::string textPart(std::string_view type, std::string_view text) {
    return "Content-Type: " + std::string(type) +
           "; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" +
           MessageBuilder::quotedPrintable(text);
}

} // namespace

std::string MessageBuilder::dateHeader(std::chrono::system_clock::time_point date) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString("EEE, d MMM yyyy HH:mm:ss Z"), icu::Locale("en_US_POSIX"),
                                 status);
    format.adoptTimeZone(icu::TimeZone::createDefault());
    auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    icu::UnicodeString formatted;
    format.format(static_cast<UDate>(milliseconds), formatted);
    return ICUString::toUTF8(formatted);
}

std::string MessageBuilder::addressHeader(const MailAddress& address) {
    if (!address.name)
        return address.address;
    const auto& name = *address.name;
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '\\' || c == '"')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    // The escapes may make the quoted name too long to fold, where the plain name was not.
    if (!isPlain(name) || HeaderFolding::longestUnfoldable(quoted) > longestPlainRun)
        return asEncodedWords(name) + " <" + address.address + ">";
    return quoted + " <" + address.address + ">";
}

std::string MessageBuilder::encodedWords(std::string_view text) {
    return isPlain(text) ? std::string(text) : asEncodedWords(text);
}

std::string MessageBuilder::quotedPrintable(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::size_t lineStart = 0;
    for (;;) {
        auto lineEnd = text.find('\n', lineStart);
        auto line = text.substr(lineStart, lineEnd == std::string_view::npos ? std::string_view::npos
                                                                             : lineEnd - lineStart);
        // A CR LF counts as one line end; a lone CR is encoded like any control byte.
        if (lineEnd != std::string_view::npos && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        std::size_t count = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            auto byte = static_cast<unsigned char>(line[i]);
            bool literal = (byte >= 33 && byte <= 126 && byte != '=') ||
                           ((byte == ' ' || byte == '\t') && i + 1 < line.size());
            std::size_t length = literal ? 1 : 3;
            if (count + length > 75) {
                out += "=\r\n";
                count = 0;
            }
            if (literal) {
                out += static_cast<char>(byte);
            } else {
                out += '=';
                Hex::appendByte(out, byte);
            }
            count += length;
        }
        if (lineEnd == std::string_view::npos)
            break;
        out += "\r\n";
        lineStart = lineEnd + 1;
    }
    return out;
}

std::string MessageBuilder::multipart(std::string_view boundary, const std::vector<std::string>& parts) {
    std::size_t size = boundary.size() + 8;
    for (const auto& part : parts)
        size += part.size() + boundary.size() + 6;
    std::string body;
    body.reserve(size);
    for (const auto& part : parts) {
        body.append("--").append(boundary).append("\r\n").append(part).append("\r\n");
    }
    body.append("--").append(boundary).append("--\r\n");
    return body;
}

std::string MessageBuilder::attachmentPart(const OutgoingAttachment& attachment) {
    return HeaderFolding::fold(attachmentTypeName + attachment.mimeType) + "\r\n" +
           disposition(attachment.filename) + "\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
           Base64::encodeLines(attachment.data, 76);
}

Bytes MessageBuilder::build(const OutgoingMessage& message, std::string_view boundary) {
    check(message, boundary);

    const std::string alternativeBoundary = "alt-" + std::string(boundary);
    const std::string alternativeType = "multipart/alternative; boundary=\"" + alternativeBoundary + "\"";
    std::string body =
        multipart(alternativeBoundary, {textPart("text/plain", HTMLText::plainPart(message.html)),
                                        textPart("text/html", message.html)});
    std::string bodyType = alternativeType;
    if (!message.attachments.empty()) {
        std::vector<std::string> parts;
        parts.reserve(message.attachments.size() + 1);
        parts.push_back("Content-Type: " + alternativeType + "\r\n\r\n" + body);
        body.clear();
        body.shrink_to_fit();
        for (const auto& attachment : message.attachments)
            parts.push_back(attachmentPart(attachment));
        const std::string mixedBoundary = "mix-" + std::string(boundary);
        body = multipart(mixedBoundary, parts);
        bodyType = "multipart/mixed; boundary=\"" + mixedBoundary + "\"";
    }

    std::vector<std::string> header;
    header.push_back("Date: " + dateHeader(message.date));
    header.push_back("From: " + addressHeader(message.from));
    if (!message.to.empty())
        header.push_back("To: " + addressList(message.to));
    if (!message.cc.empty())
        header.push_back("Cc: " + addressList(message.cc));
    header.push_back("Subject: " + encodedWords(message.subject));
    header.push_back("Message-ID: " + message.messageID);
    if (message.inReplyTo)
        header.push_back("In-Reply-To: " + *message.inReplyTo);
    if (!message.references.empty()) {
        std::string references;
        for (const auto& reference : message.references)
            references += (references.empty() ? "" : " ") + reference;
        header.push_back("References: " + references);
    }
    header.push_back("MIME-Version: 1.0");
    header.push_back("Content-Type: " + bodyType);

    std::string text;
    for (const auto& line : header)
        text += HeaderFolding::fold(line) + "\r\n";
    text += "\r\n";
    Bytes bytes;
    bytes.reserve(text.size() + body.size());
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

} // namespace tolmo
