#include "TolmoMIME/MIMEMessage.h"

#include "TolmoMIME/AttachmentRule.h"
#include "TolmoMIME/HTMLText.h"
#include "TolmoMIME/UnicodeText.h"
#include "TolmoShared/ASCIICase.h"
#include "TolmoShared/PercentEncoding.h"
#include "TolmoShared/TextPieces.h"

#include <algorithm>
#include <utility>

namespace tolmo {

namespace {

bool isRelated(const MIMEPart& part) {
    return UnicodeText::lowercased(part.contentType.subtype()) == "related";
}

using AttachmentRule::Placement;

// The Content-IDs that the HTML of a related root names by "cid:" addresses, percent-decoded.
std::vector<std::string> referencedContentIDs(const MIMEPart& root) {
    constexpr std::string_view scheme = "cid:";
    std::vector<std::string> out;
    for (const MIMEPart* part : root.allParts()) {
        if (!part->children.empty() || part->contentType.value != "text/html")
            continue;
        std::optional<std::string> html = part->text();
        if (!html)
            continue;
        std::string lowered = ASCIICase::lowercased(*html);
        for (std::size_t at = lowered.find(scheme); at != std::string::npos;
             at = lowered.find(scheme, at + 1)) {
            std::size_t begin = at + scheme.size();
            std::size_t end = std::min(html->find_first_of("\"'()<> \t\r\n", begin), html->size());
            std::string_view id = std::string_view(*html).substr(begin, end - begin);
            out.push_back(PercentEncoding::decode(id).value_or(std::string(id)));
        }
    }
    return out;
}

// Visits the leaf parts depth first, each with its placement, until `visit` returns true. The parts of
// multipart/alternative go from the last when `lastAlternativeFirst`. A part of multipart/related with a
// Content-ID that its root never names is placed as outside it: nothing shows it where it stands.
template <class Visit> void visitLeaves(const MIMEPart& root, bool lastAlternativeFirst, Visit visit) {
    std::vector<std::pair<const MIMEPart*, Placement>> pending{{&root, Placement::outside}};
    while (!pending.empty()) {
        auto [part, placement] = pending.back();
        pending.pop_back();
        if (!part->children.empty()) {
            bool related = isRelated(*part);
            const MIMEPart& parent = *part;
            std::optional<std::vector<std::string>> referenced; // read only when a part asks
            auto isUnreferenced = [&](const MIMEPart& child) {
                if (!child.children.empty())
                    return false;
                std::optional<std::string> id = child.contentID();
                if (!id || id->empty())
                    return false;
                if (!referenced)
                    referenced = referencedContentIDs(parent.children.front());
                return std::find(referenced->begin(), referenced->end(), *id) == referenced->end();
            };
            const std::size_t count = part->children.size();
            // Pushed in reverse of the order they are visited.
            bool reversed = lastAlternativeFirst && part->contentType.value == "multipart/alternative";
            for (std::size_t k = 0; k < count; ++k) {
                std::size_t i = reversed ? k : count - 1 - k;
                Placement childPlacement = AttachmentRule::placementOfChild(placement, related, i);
                if (childPlacement == Placement::insideRelated && isUnreferenced(part->children[i]))
                    childPlacement = Placement::outside;
                pending.emplace_back(&part->children[i], childPlacement);
            }
            continue;
        }
        if (visit(*part, placement))
            return;
    }
}

std::optional<std::string> firstReadable(const MIMEPart& root, std::string_view wanted) {
    std::optional<std::string> text;
    visitLeaves(root, true, [&](const MIMEPart& part, Placement placement) {
        if (part.contentType.value != wanted || AttachmentRule::counts(part.leafShape(), placement))
            return false;
        // An empty part (two delimiter lines in a row) is nothing to read: the next one may be.
        text = part.text();
        if (text && UnicodeText::trimWhitespace(*text).empty())
            text.reset();
        return text.has_value();
    });
    return text;
}

// The text with whitespace runs made one space and its ends trimmed, cut to `count` characters. Stops
// reading as soon as the cut is certain.
std::string collapsedPrefix(std::string_view text, std::size_t count) {
    std::string out;
    bool pendingSpace = false;
    std::size_t codePoints = 0;
    std::size_t nextCheck = count + 1;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t length = 0;
        char32_t c = UnicodeText::codePointAt(text, i, length);
        if (UnicodeText::isWhitespace(c)) {
            pendingSpace = !out.empty();
        } else {
            if (pendingSpace) {
                out.push_back(' ');
                ++codePoints;
                pendingSpace = false;
            }
            out.append(text.substr(i, length));
            ++codePoints;
        }
        i += length;
        if (codePoints >= nextCheck) {
            // Once something stands after the first `count` characters, their boundaries are final.
            std::string_view prefix = UnicodeText::prefixOfCharacters(out, count);
            if (prefix.size() < out.size())
                return std::string(prefix);
            nextCheck = codePoints + 64;
        }
    }
    return std::string(UnicodeText::prefixOfCharacters(out, count));
}

} // namespace

std::optional<std::string> MIMEMessage::htmlBody() const {
    return firstReadable(root, "text/html");
}
std::optional<std::string> MIMEMessage::textBody() const {
    return firstReadable(root, "text/plain");
}

std::string MIMEMessage::readableHTML() const {
    if (auto html = htmlBody())
        return *html;
    std::optional<std::string> text = textBody();
    if (!text)
        return {};
    replaceAll(*text, "&", "&amp;");
    replaceAll(*text, "<", "&lt;");
    replaceAll(*text, ">", "&gt;");
    return "<pre style=\"white-space: pre-wrap; font: inherit;\">" + *text + "</pre>";
}

std::string MIMEMessage::preview() const {
    // The body the reading pane shows (see readableHTML), so that a text part beside the HTML one (a list's
    // footer, an empty alternative) can't stand in for it.
    std::string source;
    if (auto html = htmlBody()) {
        source = HTMLText::plainText(*html);
    } else if (auto text = textBody()) {
        source = std::move(*text);
    }
    return collapsedPrefix(source, previewLength);
}

std::vector<const MIMEPart*> MIMEMessage::attachments() const {
    std::vector<const MIMEPart*> out;
    visitLeaves(root, false, [&](const MIMEPart& part, Placement placement) {
        if (AttachmentRule::counts(part.leafShape(), placement))
            out.push_back(&part);
        return false;
    });
    return out;
}

bool MIMEMessage::hasAttachments() const {
    bool found = false;
    visitLeaves(root, false, [&](const MIMEPart& part, Placement placement) {
        found = AttachmentRule::counts(part.leafShape(), placement);
        return found;
    });
    return found;
}

const MIMEPart* MIMEMessage::part(std::string_view contentID) const {
    for (const MIMEPart* candidate : root.allParts()) {
        if (candidate->contentID() == contentID)
            return candidate;
    }
    return nullptr;
}

} // namespace tolmo
