/*
 * Turns a parsed message into the starting state of an answer or a forward. The constructor
 * settles the recipients first, then the subject and threading headers, then the HTML, because the
 * attribution line needs the first reply target found at the start. Header values pass through
 * small helpers that read an absent field as empty text, so a message lacking headers still gives
 * a draft. Text taken from headers is decoded for display, while identifiers are checked and
 * copied as they stand.
 */
#include "TolmoCompose/ReplyDraft.h"

#include "TolmoMIME/AddressList.h"
#include "TolmoMIME/Building/HeaderSyntax.h"
#include "TolmoMIME/HTMLSanitizer.h"
#include "TolmoMIME/HeaderWords.h"
#include "TolmoMIME/MessageDate.h"
#include "TolmoMIME/UnicodeText.h"

#include <chrono>
#include <memory>
#include <unicode/datefmt.h>
#include <unordered_set>

namespace tolmo {
namespace {

std::string field(const MIMEMessage& message, std::string_view name) {
    return message.root.headers[name].value_or("");
}

std::string decodedField(const MIMEMessage& message, std::string_view name) {
    return HeaderWords::decode(field(message, name));
}

// The comparison ignores case, so "RE: Lunch" stays as it is and repeated answers do not pile up
// prefixes. Only the same prefix counts: answering "Fwd: Lunch" gives "Re: Fwd: Lunch".
std::string prefixed(std::string_view prefix, const std::string& subject) {
    if (UnicodeText::lowercased(subject).starts_with(UnicodeText::lowercased(prefix)))
        return subject;
    return std::string(prefix) + subject;
}

// Abbreviated date and short time in the user's locale and time zone; none when the field is unreadable.
std::optional<std::string> dateText(const MIMEMessage& message) {
    auto value = message.root.headers["Date"];
    if (!value)
        return std::nullopt;
    auto date = MessageDate::parse(*value);
    if (!date)
        return std::nullopt;
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort));
    if (!format)
        return std::nullopt;
    // ICU's UDate is a count of milliseconds since the epoch, hence the conversion before
    // formatting.
    auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(date->time_since_epoch()).count();
    icu::UnicodeString text;
    format->format(static_cast<UDate>(milliseconds), text);
    std::string result;
    text.toUTF8String(result);
    return result;
}

// Runs of blanks count as one separator and no empty piece comes out. A folded "<a@x>\r\n <b@x>"
// gives two pieces, and text of blanks alone gives none.
std::vector<std::string> whitespacePieces(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    };
    while (start < text.size()) {
        while (start < text.size() && isSpace(text[start]))
            ++start;
        auto end = start;
        while (end < text.size() && !isSpace(text[end]))
            ++end;
        if (end > start)
            pieces.emplace_back(text.substr(start, end - start));
        start = end;
    }
    return pieces;
}

} // namespace

std::string_view ReplyDraft::rawValue(Kind kind) {
    switch (kind) {
    case Kind::newMessage:
        return "new";
    case Kind::reply:
        return "reply";
    case Kind::replyAll:
        return "replyAll";
    case Kind::forward:
        return "forward";
    }
    // Reached only by a value outside the enum; every named kind has returned above.
    return "new";
}

std::optional<ReplyDraft::Kind> ReplyDraft::kindNamed(std::string_view rawValue) {
    // Searching through rawValue keeps the two directions in step, but a new kind has to be added
    // to this list as well or its name is not found.
    for (auto kind : {Kind::newMessage, Kind::reply, Kind::replyAll, Kind::forward})
        if (ReplyDraft::rawValue(kind) == rawValue)
            return kind;
    return std::nullopt;
}

ReplyDraft::ReplyDraft(Kind kind, const MIMEMessage& original, std::string_view ownAddress) {
    // A new message keeps the member defaults: no recipients, no subject and one empty paragraph.
    if (kind == Kind::newMessage)
        return;
    const auto& headers = original.root.headers;
    auto replyTo = headers["Reply-To"];
    // Reply-To, when present, replaces From both as the target and as the name in the attribution.
    auto targets = AddressList::parse(replyTo ? *replyTo : field(original, "From"));
    auto originalTo = AddressList::parse(field(original, "To"));
    auto originalCc = AddressList::parse(field(original, "Cc"));
    subject = decodedField(original, "Subject");

    if (kind == Kind::reply) {
        // Own address is not filtered here, so answering a message one sent oneself goes back to
        // oneself.
        to = targets;
    } else if (kind == Kind::replyAll) {
        auto everyone = targets;
        everyone.insert(everyone.end(), originalTo.begin(), originalTo.end());
        // With own address me@x, a message from ann@x to me@x and bob@x, copied to bob@x and
        // carl@x, gives To ann@x, bob@x and Cc carl@x. The set below is what keeps bob@x from
        // appearing in both fields.
        to = without(ownAddress, everyone);
        std::unordered_set<std::string> inTo;
        for (const auto& address : to)
            inTo.insert(UnicodeText::lowercased(address.address));
        for (auto& address : without(ownAddress, originalCc))
            if (!inTo.contains(UnicodeText::lowercased(address.address)))
                cc.push_back(std::move(address));
    }

    if (kind == Kind::forward) {
        subject = prefixed("Fwd: ", subject);
    } else {
        subject = prefixed("Re: ", subject);
        // Only identifiers the builder can write verbatim: one malformed value in the original must not
        // make the reply unsendable, nor reach the outgoing header.
        auto messageID = headers["Message-ID"];
        // References are taken over only along with a valid Message-ID; without one the answer
        // carries no threading headers. Old references <a@x> <b@x> and Message-ID <c@x> give a, b,
        // c, the direct parent last.
        if (messageID && HeaderSyntax::isMessageID(*messageID)) {
            inReplyTo = *messageID;
            for (auto& piece : whitespacePieces(field(original, "References")))
                if (HeaderSyntax::isMessageID(piece))
                    references.push_back(std::move(piece));
            references.push_back(*messageID);
        }
    }

    std::optional<MailAddress> from;
    if (!targets.empty())
        from = targets.front();
    html = std::string(emptyHTML) + std::string(emptyHTML) + quote(kind, original, from);

    if (kind == Kind::forward)
        for (const auto* part : original.attachments())
            attachments.push_back(
                {part->filename().value_or("Attachment"), part->contentType.value, part->body});
}

std::vector<MailAddress> ReplyDraft::without(std::string_view ownAddress,
                                             const std::vector<MailAddress>& list) {
    // Seeding the set with the own address lets one test drop both that address and repeats, since
    // insert reports false for either.
    std::unordered_set<std::string> seen{UnicodeText::lowercased(ownAddress)};
    std::vector<MailAddress> kept;
    for (const auto& address : list)
        if (seen.insert(UnicodeText::lowercased(address.address)).second)
            kept.push_back(address);
    return kept;
}

std::string ReplyDraft::escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Working byte by byte is fine for UTF-8, where neither character occurs inside a longer
    // sequence. Quotation marks pass unchanged, so the result fits between tags but not inside an
    // attribute value.
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else
            out += c;
    }
    return out;
}

std::string ReplyDraft::quote(Kind kind, const MIMEMessage& original,
                              const std::optional<MailAddress>& from) {
    auto body = HTMLSanitizer::strippingActiveContent(original.readableHTML());
    if (kind == Kind::forward) {
        // Header values are put into HTML here, so each is escaped; otherwise the address in "Ann
        // <ann@x>" would be read as a tag. The date stays as the sender wrote it, unlike the
        // localised one in a reply.
        auto lines = "From: " + escaped(decodedField(original, "From")) + "<br>" +
                     "Date: " + escaped(field(original, "Date")) + "<br>" +
                     "Subject: " + escaped(decodedField(original, "Subject")) + "<br>" +
                     "To: " + escaped(decodedField(original, "To"));
        return "<p>Begin forwarded message:</p><blockquote type=\"cite\"><p>" + lines + "</p>" + body +
               "</blockquote>";
    }
    // The name falls back to the address, and to "Someone" when no target could be parsed. An
    // unreadable date only shortens the line to "Ann wrote:".
    auto name = from ? from->name.value_or(from->address) : std::string("Someone");
    auto attribution = escaped(name) + " wrote:";
    if (auto date = dateText(original))
        attribution = "On " + *date + ", " + attribution;
    return "<p>" + attribution + "</p><blockquote type=\"cite\">" + body + "</blockquote>";
}

} // namespace tolmo
