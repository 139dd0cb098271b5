/*
 * Decides whether a message outline holds something that counts as an attachment. The walk hands
 * each node a placement derived from its parent's, and a leaf is judged by that placement together
 * with its disposition, type, name and Content-ID. The first leaf that counts ends the walk.
 */
#include "TolmoMIME/AttachmentRule.h"

#include "TolmoMIME/UnicodeText.h"

#include <utility>
#include <vector>

namespace tolmo::AttachmentRule {

Placement placementOfChild(Placement parent, bool parentIsRelated, std::size_t index) {
    // Inherited, so both halves of a multipart/alternative that is the root of a multipart/related
    // are relatedRoot too.
    if (!parentIsRelated)
        return parent;
    return index == 0 ? Placement::relatedRoot : Placement::insideRelated;
}

bool counts(const PartShape::Leaf& leaf, Placement placement) {
    if (leaf.disposition == "attachment")
        return true;
    // The root is the body even when it has a name; only the disposition tested above outranks
    // that.
    if (placement == Placement::relatedRoot)
        return false;
    if (placement == Placement::insideRelated)
        return leaf.isNamed && !leaf.hasContentID;
    if (leaf.type == "message" && leaf.subtype == "rfc822")
        return true;
    return leaf.isNamed;
}

bool hasAttachments(const PartShape& shape) {
    std::vector<std::pair<const PartShape*, Placement>> pending{{&shape, Placement::outside}};
    while (!pending.empty()) {
        auto [node, placement] = pending.back();
        pending.pop_back();
        if (const PartShape::Leaf* leaf = node->asLeaf()) {
            if (counts(*leaf, placement))
                return true;
            continue;
        }
        const PartShape::Multipart& multipart = *node->asMultipart();
        bool related = UnicodeText::lowercased(multipart.subtype) == "related";
        // Pushed last to first, so that the stack hands the parts back in document order.
        for (std::size_t i = multipart.parts.size(); i-- > 0;)
            pending.emplace_back(&multipart.parts[i], placementOfChild(placement, related, i));
    }
    return false;
}

} // namespace tolmo::AttachmentRule
