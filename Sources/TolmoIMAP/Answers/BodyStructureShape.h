#pragma once

#include "TolmoIMAP/BodyStructure.h"
#include "TolmoMIME/PartShape.h"

namespace tolmo::imap {

// A server's BODYSTRUCTURE as the outline the attachment rule reads, so that a new message's attachments
// are known before its body is fetched. The parser bounds the tree's depth, so the walk is bounded too.
PartShape partShape(const BodyStructure& structure);

// One single part: type and subtype from its kind, the disposition from its extension data, whether a
// non-empty name or filename parameter (RFC 2231 forms included) names it, and whether it has a body id
// (Content-ID) that a related part could refer to; lower-cased.
PartShape::Leaf leafShape(const BodyStructure& structure);

} // namespace tolmo::imap
