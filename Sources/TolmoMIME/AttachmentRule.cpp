#include "TolmoMIME/AttachmentRule.h"

#include "TolmoMIME/UnicodeText.h"

#include <utility>
#include <vector>

namespace tolmo::AttachmentRule {

bool counts(const PartShape::Leaf& leaf, bool insideRelated) {
    if (leaf.disposition == "attachment")
        return true;
    if (insideRelated)
        return false;
    if (leaf.type == "message" && leaf.subtype == "rfc822")
        return true;
    return leaf.isNamed;
}

bool hasAttachments(const PartShape& shape) {
    std::vector<std::pair<const PartShape*, bool>> pending{{&shape, false}};
    while (!pending.empty()) {
        auto [node, insideRelated] = pending.back();
        pending.pop_back();
        if (const PartShape::Leaf* leaf = node->asLeaf()) {
            if (counts(*leaf, insideRelated))
                return true;
            continue;
        }
        const PartShape::Multipart& multipart = *node->asMultipart();
        bool related = insideRelated || UnicodeText::lowercased(multipart.subtype) == "related";
        for (auto part = multipart.parts.rbegin(); part != multipart.parts.rend(); ++part) {
            pending.emplace_back(&*part, related);
        }
    }
    return false;
}

} // namespace tolmo::AttachmentRule
