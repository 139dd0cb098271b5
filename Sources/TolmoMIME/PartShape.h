#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tolmo {

// The outline of a message's parts, from a parsed message or from a server's description of its structure.
struct PartShape {
    struct Leaf {
        std::string type;
        std::string subtype;
        std::optional<std::string> disposition; // none without a Content-Disposition
        bool isNamed = false;                   // carries a file name
        bool hasContentID = false;              // a Content-ID refers to it

        Leaf() = default;
        // Lower-cases type, subtype and disposition.
        Leaf(std::string type, std::string subtype, std::optional<std::string> disposition, bool isNamed,
             bool hasContentID = false);

        friend bool operator==(const Leaf&, const Leaf&) = default;
    };
    struct Multipart {
        std::string subtype;
        std::vector<PartShape> parts;

        friend bool operator==(const Multipart&, const Multipart&) = default;
    };

    std::variant<Multipart, Leaf> value;

    static PartShape multipart(std::string subtype, std::vector<PartShape> parts);
    static PartShape leaf(Leaf leaf);

    const Multipart* asMultipart() const { return std::get_if<Multipart>(&value); }
    const Leaf* asLeaf() const { return std::get_if<Leaf>(&value); }

    friend bool operator==(const PartShape&, const PartShape&) = default;
};

} // namespace tolmo
