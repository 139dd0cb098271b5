#include "TolmoIMAP/BodyStructureReader.h"

#include <charconv>

namespace tolmo::imap::wire {
namespace {

struct NotWellFormed {};

bool isList(const Node& node) {
    return node.kind == Node::Kind::list;
}
bool isNil(const Node& node) {
    return node.kind == Node::Kind::nil;
}

// A string where the grammar wants one; servers send NIL in odd places, which reads as empty.
std::string text(const Node& node) {
    if (isList(node))
        throw NotWellFormed{};
    return node.text;
}

std::optional<std::string> optionalText(const Node& node) {
    if (isNil(node))
        return std::nullopt;
    return text(node);
}

std::uint64_t number(const Node& node) {
    if (isNil(node))
        return 0;
    if (node.kind != Node::Kind::atom)
        throw NotWellFormed{};
    std::uint64_t n = 0;
    auto [end, error] = std::from_chars(node.text.data(), node.text.data() + node.text.size(), n);
    if (error != std::errc() || end != node.text.data() + node.text.size())
        throw NotWellFormed{};
    return n;
}

BodyParameters parameters(const Node& node) {
    BodyParameters result;
    if (isNil(node))
        return result;
    if (!isList(node) || node.items.size() % 2 != 0)
        throw NotWellFormed{};
    for (std::size_t i = 0; i < node.items.size(); i += 2)
        result.emplace_back(text(node.items[i]), text(node.items[i + 1]));
    return result;
}

std::optional<BodyDisposition> disposition(const Node& node) {
    if (isNil(node))
        return std::nullopt;
    if (!isList(node) || node.items.empty() || node.items.size() > 2)
        throw NotWellFormed{};
    BodyDisposition result{text(node.items[0]), {}};
    if (node.items.size() == 2)
        result.parameters = parameters(node.items[1]);
    return result;
}

std::vector<std::string> languages(const Node& node) {
    if (isNil(node))
        return {};
    if (!isList(node))
        return {text(node)};
    std::vector<std::string> result;
    for (const Node& item : node.items)
        result.push_back(text(item));
    return result;
}

BodyStructure read(const Node& node, std::size_t depth);

// The extension fields that follow the fixed ones: for a single part the MD5 first, then disposition,
// language and location; further extensions are passed over.
void extensions(const std::vector<Node>& items, std::size_t from, bool withMD5, BodyStructure& part) {
    std::size_t i = from;
    if (withMD5 && i < items.size())
        part.md5 = optionalText(items[i++]);
    if (i < items.size())
        part.disposition = disposition(items[i++]);
    if (i < items.size())
        part.languages = languages(items[i++]);
    if (i < items.size())
        part.location = optionalText(items[i++]);
}

BodyStructure multipart(const Node& node, std::size_t depth) {
    BodyStructure part;
    part.kind = BodyStructure::Kind::multipart;
    part.type = "MULTIPART";
    std::size_t i = 0;
    while (i < node.items.size() && isList(node.items[i]))
        part.parts.push_back(read(node.items[i++], depth + 1));
    if (i >= node.items.size())
        throw NotWellFormed{};
    part.subtype = text(node.items[i++]);
    if (i < node.items.size())
        part.parameters = parameters(node.items[i++]);
    extensions(node.items, i, false, part);
    return part;
}

BodyStructure singlePart(const Node& node, std::size_t depth) {
    const std::vector<Node>& items = node.items;
    if (items.size() < 7)
        throw NotWellFormed{};
    BodyStructure part;
    part.type = text(items[0]);
    part.subtype = text(items[1]);
    part.parameters = parameters(items[2]);
    part.id = optionalText(items[3]);
    part.description = optionalText(items[4]);
    part.encoding = text(items[5]);
    part.size = number(items[6]);
    std::string type = upper(part.type), subtype = upper(part.subtype);
    std::size_t i = 7;
    if (type == "MESSAGE" && (subtype == "RFC822" || subtype == "GLOBAL") && items.size() >= 10 &&
        isList(items[8])) {
        part.kind = BodyStructure::Kind::message;
        // items[7] is the enclosed message's envelope, which this client does not read.
        part.parts.push_back(read(items[8], depth + 1));
        part.lines = number(items[9]);
        i = 10;
    } else if (type == "TEXT") {
        part.kind = BodyStructure::Kind::text;
        if (i < items.size())
            part.lines = number(items[i++]);
    }
    extensions(items, i, true, part);
    return part;
}

BodyStructure read(const Node& node, std::size_t depth) {
    if (!isList(node) || node.items.empty() || depth > bodyStructureMaxDepth)
        throw NotWellFormed{};
    return isList(node.items[0]) ? multipart(node, depth) : singlePart(node, depth);
}

} // namespace

std::optional<BodyStructure> bodyStructure(const Node& value) {
    try {
        return read(value, 0);
    } catch (const NotWellFormed&) {
        return std::nullopt;
    }
}

} // namespace tolmo::imap::wire
