/*
 * Builds a BodyStructure from a parsed value tree by recursive descent. StructureReader::read
 * looks at the first item of a list to choose between multipart and single part, and both call
 * read again for nested bodies, one level deeper. Fields are positional, so each helper takes the
 * next item from a shared cursor and the order of the calls is the grammar's order. A mismatch
 * throws NotWellFormed, which readBodyStructure turns into false.
 */
#include "TolmoIMAP/BodyStructureReader.h"

#include "TolmoShared/ASCIICase.h"

#include <charconv>

namespace tolmo::imap::wire {
namespace {

using Node = ValueTree::Node;

// Thrown from any depth and caught in readBodyStructure, so the helpers need no error results.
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
    return std::string(node.text);
}

// Unlike text, this keeps NIL apart from an empty string: NIL is absent, "" is present and empty.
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
    // The whole atom must be digits that fit 64 bits: "12x" stops before its end, "-1" does not
    // parse, and too large a value reports an error.
    if (error != std::errc() || end != node.text.data() + node.text.size())
        throw NotWellFormed{};
    return n;
}

class StructureReader {
public:
    explicit StructureReader(const ValueTree& tree) : tree_(tree) {}

    void read(const Node& node, std::size_t depth, BodyStructure& part) const {
        // The empty list is refused before peek needs a first item. The root has depth 0, and the
        // limit bounds the recursion here and in any later walk over the result.
        if (!isList(node) || node.itemCount == 0 || depth > bodyStructureMaxDepth)
            throw NotWellFormed{};
        Items items(tree_, node);
        if (isList(items.peek()))
            multipart(items, depth, part);
        else
            singlePart(items, depth, part);
    }

private:
    using Items = ValueTree::Items;

    BodyParameters parameters(const Node& node) const {
        BodyParameters result;
        if (isNil(node))
            return result;
        if (!isList(node) || node.itemCount % 2 != 0)
            throw NotWellFormed{};
        result.reserve(node.itemCount / 2);
        for (Items items(tree_, node); !items.done();) {
            // The name is read in a statement of its own because C++ does not fix the order in
            // which arguments are evaluated; two next() calls in one argument list could swap name
            // and value.
            std::string name = text(items.next());
            result.emplace_back(std::move(name), text(items.next()));
        }
        return result;
    }

    std::optional<BodyDisposition> disposition(const Node& node) const {
        if (isNil(node))
            return std::nullopt;
        // The list is the type, then optionally its parameters.
        if (!isList(node) || node.itemCount == 0 || node.itemCount > 2)
            throw NotWellFormed{};
        Items items(tree_, node);
        BodyDisposition result{text(items.next()), {}};
        if (!items.done())
            result.parameters = parameters(items.next());
        return result;
    }

    std::vector<std::string> languages(const Node& node) const {
        if (isNil(node))
            return {};
        // The grammar allows a single string in place of a list.
        if (!isList(node))
            return {text(node)};
        std::vector<std::string> result;
        for (Items items(tree_, node); !items.done();)
            result.push_back(text(items.next()));
        return result;
    }

    // The extension fields that follow the fixed ones: for a single part the MD5 first, then disposition,
    // language and location; further extensions are passed over.
    void extensions(Items& items, bool withMD5, BodyStructure& part) const {
        // Servers may stop after any extension field, so each is read only if something is left,
        // and those after it stay absent.
        if (withMD5 && !items.done())
            part.md5 = optionalText(items.next());
        if (!items.done())
            part.disposition = disposition(items.next());
        if (!items.done())
            part.languages = languages(items.next());
        if (!items.done())
            part.location = optionalText(items.next());
    }

    void multipart(Items& items, std::size_t depth, BodyStructure& part) const {
        part.kind = BodyStructure::Kind::multipart;
        part.type = "MULTIPART";
        std::size_t parts = 0;
        // Counts the children on a copy of the cursor, leaving items at the first child. Reserving
        // the exact number spares moving finished subtrees as the vector grows.
        for (Items counted = items; !counted.done() && isList(counted.next());)
            ++parts;
        part.parts.reserve(parts);
        while (!items.done() && isList(items.peek()))
            read(items.next(), depth + 1, part.parts.emplace_back());
        // The subtype must follow the children, as "MIXED" does in ((...)(...) "MIXED").
        if (items.done())
            throw NotWellFormed{};
        part.subtype = text(items.next());
        if (!items.done())
            part.parameters = parameters(items.next());
        extensions(items, false, part);
    }

    void singlePart(Items& items, std::size_t depth, BodyStructure& part) const {
        // The seven fixed fields, type to size, are checked for once here, so the reads below do
        // not test for the end.
        if (items.left() < 7)
            throw NotWellFormed{};
        part.type = text(items.next());
        part.subtype = text(items.next());
        part.parameters = parameters(items.next());
        part.id = optionalText(items.next());
        part.description = optionalText(items.next());
        part.encoding = text(items.next());
        part.size = number(items.next());
        // The enclosed message adds an envelope, a body and a line count. They are read only if
        // three items are left and the second is a list; otherwise the part stays basic and what
        // follows the size is read as extension data.
        if ((ASCIICase::equal(part.type, "MESSAGE") &&
             (ASCIICase::equal(part.subtype, "RFC822") || ASCIICase::equal(part.subtype, "GLOBAL"))) &&
            items.left() >= 3 && isList(items.peek(1))) {
            part.kind = BodyStructure::Kind::message;
            items.next(); // the enclosed message's envelope, which this client does not read
            read(items.next(), depth + 1, part.parts.emplace_back());
            part.lines = number(items.next());
        } else if (ASCIICase::equal(part.type, "TEXT")) {
            part.kind = BodyStructure::Kind::text;
            // A text part without a line count is accepted and keeps 0.
            if (!items.done())
                part.lines = number(items.next());
        }
        extensions(items, true, part);
    }

    const ValueTree& tree_;
};

} // namespace

bool readBodyStructure(const ValueTree& value, BodyStructure& structure) {
    try {
        StructureReader(value).read(value.root(), 0, structure);
        return true;
    } catch (const NotWellFormed&) {
        // The throw can leave the tree half filled, so the caller gets an empty structure instead.
        structure = {};
        return false;
    }
}

} // namespace tolmo::imap::wire
