/*
 * Walks a parsed body tree and rebuilds it as PartShape nodes. A multipart becomes a node over its
 * converted children, in their order. Everything else becomes one leaf, an enclosed message
 * included, so the parts inside a message/rfc822 are not visited.
 */
#include "TolmoIMAP/Answers/BodyStructureShape.h"

#include "TolmoShared/ASCIICase.h"

#include <string_view>

namespace tolmo::imap {

namespace {

bool namesAFile(const BodyParameters& parameters) {
    for (const auto& [name, value] : parameters) {
        if (value.empty())
            continue;
        const std::string lower = ASCIICase::lowercased(name);
        const std::string_view text(lower);
        // RFC 2231 splits or encodes a parameter as name*, name*0 or filename*0*, so a prefix test
        // finds each form without joining the pieces.
        if (text == "name" || text == "filename" || text.starts_with("name*") || text.starts_with("filename*"))
            return true;
    }
    return false;
}

} // namespace

PartShape::Leaf leafShape(const BodyStructure& structure) {
    std::optional<std::string> disposition;
    if (structure.disposition)
        disposition = structure.disposition->type;
    const bool isNamed = namesAFile(structure.parameters) ||
                         (structure.disposition && namesAFile(structure.disposition->parameters));
    // The kind wins over the type as sent; a basic part passes on the server's own string.
    std::string type = structure.kind == BodyStructure::Kind::message ? std::string("message")
                       : structure.kind == BodyStructure::Kind::text  ? std::string("text")
                                                                      : structure.type;
    // An id sent as an empty string counts like an absent one.
    const bool hasContentID = structure.id && !structure.id->empty();
    return PartShape::Leaf(std::move(type), structure.subtype, std::move(disposition), isNamed, hasContentID);
}

PartShape partShape(const BodyStructure& structure) {
    if (structure.kind != BodyStructure::Kind::multipart)
        return PartShape::leaf(leafShape(structure));
    std::vector<PartShape> parts;
    parts.reserve(structure.parts.size());
    for (const BodyStructure& child : structure.parts)
        parts.push_back(partShape(child));
    return PartShape::multipart(ASCIICase::lowercased(structure.subtype), std::move(parts));
}

} // namespace tolmo::imap
