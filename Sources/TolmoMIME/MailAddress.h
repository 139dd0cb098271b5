#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace tolmo {

// An address as the client shows and answers it: the decoded display name (never empty) and the address as
// written, case kept.
struct MailAddress {
    std::optional<std::string> name;
    std::string address;

    MailAddress() = default;
    MailAddress(std::optional<std::string> name, std::string address);

    // "Name <address>", or the bare address; the name is neither quoted nor encoded.
    std::string shown() const;

    friend bool operator==(const MailAddress&, const MailAddress&) = default;
};

} // namespace tolmo

template <> struct std::hash<tolmo::MailAddress> {
    std::size_t operator()(const tolmo::MailAddress& value) const noexcept {
        std::size_t seed = std::hash<std::string>{}(value.address);
        std::size_t nameHash = value.name ? std::hash<std::string>{}(*value.name) : 0x9e3779b9u;
        return seed ^ (nameHash + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
    }
};
