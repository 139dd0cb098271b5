#pragma once

#include "TolmoMIME/PartShape.h"

#include <cstddef>

namespace tolmo::AttachmentRule {

// Where a leaf stands, which decides how its name is read.
enum class Placement {
    outside,       // in no multipart/related
    relatedRoot,   // in the first part of a multipart/related: the body, which its place refers to
    insideRelated, // in a later part of a multipart/related, which only a Content-ID can refer to
};

// The placement of the child at `index` of a multipart placed at `parent`.
Placement placementOfChild(Placement parent, bool parentIsRelated, std::size_t index);

// An attachment disposition always counts. Inside a multipart/related only a named part that has no
// Content-ID counts (nothing can refer to it, so it is shown nowhere else); outside, a forwarded message or a
// named part counts.
bool counts(const PartShape::Leaf& leaf, Placement placement);

// Whether any leaf of the outline counts. Walks without recursion: a server's outline can nest deeply.
bool hasAttachments(const PartShape& shape);

} // namespace tolmo::AttachmentRule
