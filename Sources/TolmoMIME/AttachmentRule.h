#pragma once

#include "TolmoMIME/PartShape.h"

namespace tolmo::AttachmentRule {

// An attachment disposition always counts; inside a multipart/related nothing else does; outside, a
// forwarded message or a named part counts.
bool counts(const PartShape::Leaf& leaf, bool insideRelated);

// Whether any leaf of the outline counts. Walks without recursion: a server's outline can nest deeply.
bool hasAttachments(const PartShape& shape);

} // namespace tolmo::AttachmentRule
