#pragma once

#include "TolmoMIME/Bytes.h"
#include "TolmoMIME/ContentType.h"
#include "TolmoMIME/MIMEHeaders.h"
#include "TolmoMIME/PartShape.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tolmo {

// Something the parser read past rather than failing on; `offset` is the byte of the message where it lies.
struct MIMEWarning {
    enum class Kind {
        headerWithoutEnd,          // no empty line: the whole part is header
        headerTooLong,             // only the first MIMEPart::maxHeaderBytes were read as fields
        multipartWithoutBoundary,  // read as one text/plain leaf
        multipartWithoutDelimiter, // no line of its boundary: read as one text/plain leaf
        missingCloseDelimiter,
        nestingTooDeep, // a multipart below MIMEPart::maxDepth kept as a leaf
        tooManyParts,   // only the parts within MIMEPart::maxParts kept
        undecodableBase64,
    };
    Kind kind;
    std::size_t offset;

    friend bool operator==(const MIMEWarning&, const MIMEWarning&) = default;
};

// One MIME part with its subtree. Never fails: whatever the bytes, a tree comes out. Bounded: multiparts
// nested deeper than maxDepth are leaves that keep their body, parts past maxParts in the tree are left
// out, and a header block is read up to maxHeaderBytes.
struct MIMEPart {
    MIMEHeaders headers;
    ContentType contentType;
    std::vector<MIMEPart> children;    // a multipart with a boundary only
    Bytes body;                        // a leaf's body, transfer encoding undone
    bool isUndecodable = false;        // declared base64 that doesn't decode: `body` is raw
    std::vector<MIMEWarning> warnings; // of the whole tree, on the part that was parsed

    static constexpr std::size_t maxDepth = 100;
    static constexpr std::size_t maxParts = 10000;
    static constexpr std::size_t maxHeaderBytes = 1 << 20;

    MIMEPart() = default;
    explicit MIMEPart(ByteView raw);

    // The header block of a message including the empty line that ends it; all the bytes without one.
    static Bytes headerBlock(ByteView message);

    // This part and all its descendants, each before its children, children in order.
    std::vector<const MIMEPart*> allParts() const;
    // The first Content-ID without angle brackets and spaces at its ends.
    std::optional<std::string> contentID() const;
    // The body as text in its charset with CR LF made LF; none for a part with children.
    std::optional<std::string> text() const;
    // Content-Disposition "filename", else Content-Type "name", encoded words decoded.
    std::optional<std::string> filename() const;

    PartShape shape() const;
    PartShape::Leaf leafShape() const;
};

} // namespace tolmo
