#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tolmo::imap {

using BodyParameters = std::vector<std::pair<std::string, std::string>>;

struct BodyDisposition {
    std::string type;
    BodyParameters parameters;

    bool operator==(const BodyDisposition&) const = default;
};

// A BODYSTRUCTURE (or BODY) as a tree. Strings the server sent as NIL are empty; extension data the server
// left out is absent. Names keep the case the server sent them in.
struct BodyStructure {
    enum class Kind { basic, text, message, multipart };
    Kind kind = Kind::basic;
    std::string type;    // "TEXT", "IMAGE", ...; "MULTIPART" for a multipart
    std::string subtype; // "PLAIN", "MIXED", ...
    BodyParameters parameters;

    // A single part's fields.
    std::optional<std::string> id;
    std::optional<std::string> description;
    std::string encoding;
    std::uint64_t size = 0;
    std::uint64_t lines = 0;          // text and message parts
    std::vector<BodyStructure> parts; // the children of a multipart; the enclosed message of message/rfc822

    // Extension data (BODYSTRUCTURE only).
    std::optional<std::string> md5;
    std::optional<BodyDisposition> disposition;
    std::vector<std::string> languages;
    std::optional<std::string> location;

    bool operator==(const BodyStructure&) const = default;
};

} // namespace tolmo::imap
