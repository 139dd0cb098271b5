#include "TolmoMIME/MIMEMessage.h"

#include "TolmoMIME/AttachmentRule.h"
#include "TolmoMIME/HTMLText.h"
#include "TolmoMIME/UnicodeText.h"
#include "TolmoShared/TextPieces.h"

#include <utility>

namespace tolmo {

namespace {

bool isRelated(const MIMEPart& part) {
    return UnicodeText::lowercased(part.contentType.subtype()) == "related";
}

using AttachmentRule::Placement;

// Visits the leaf parts depth first, each with its placement, until `visit` returns true. The parts of
// multipart/alternative go from the last when `lastAlternativeFirst`.
template <class Visit> void visitLeaves(const MIMEPart& root, bool lastAlternativeFirst, Visit visit) {
    std::vector<std::pair<const MIMEPart*, Placement>> pending{{&root, Placement::outside}};
    while (!pending.empty()) {
        auto [part, placement] = pending.back();
        pending.pop_back();
        if (!part->children.empty()) {
            bool related = isRelated(*part);
            const std::size_t count = part->children.size();
            // Pushed in reverse of the order they are visited.
            bool reversed = lastAlternativeFirst && part->contentType.value == "multipart/alternative";
            for (std::size_t k = 0; k < count; ++k) {
                std::size_t i = reversed ? k : count - 1 - k;
                pending.emplace_back(&part->children[i],
                                     AttachmentRule::placementOfChild(placement, related, i));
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
        text = part.text();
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
    return AttachmentRule::hasAttachments(root.shape());
}

const MIMEPart* MIMEMessage::part(std::string_view contentID) const {
    for (const MIMEPart* candidate : root.allParts()) {
        if (candidate->contentID() == contentID)
            return candidate;
    }
    return nullptr;
}

} // namespace tolmo
